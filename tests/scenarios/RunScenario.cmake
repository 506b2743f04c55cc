# Runs one scenario script on an empty data folder; fails unless iron-idle
# exits 0.
file(REMOVE_RECURSE ${DATA})
execute_process(
  COMMAND ${PROGRAM} --headless --data-dir ${DATA} --assets ${ASSETS} --script ${SCRIPT}
  RESULT_VARIABLE result
  OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with exit code ${result}")
endif()

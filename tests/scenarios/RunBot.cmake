# Runs the bot for MINUTES game minutes on an in-memory save; fails unless
# it exits 0 and printed one summary line per minute showing that it bought
# an item or an upgrade level.
execute_process(
  COMMAND ${PROGRAM} --headless --memory --bot --minutes ${MINUTES}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the bot ended with exit code ${result}:\n${output}")
endif()
string(REGEX MATCHALL "minute +[0-9]+:" lines "${output}")
list(LENGTH lines count)
if(NOT count EQUAL MINUTES)
  message(FATAL_ERROR "expected ${MINUTES} summary lines, got ${count}:\n${output}")
endif()
if(NOT output MATCHES "(item [1-9]|speed [1-9]|earn [1-9]|offline [1-9])")
  message(FATAL_ERROR "the bot bought nothing in ${MINUTES} minutes:\n${output}")
endif()

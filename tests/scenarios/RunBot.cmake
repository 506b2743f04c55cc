# Runs the bot for MINUTES game minutes on an in-memory save; fails unless
# it exits 0 and printed one summary line per minute showing that it bought
# an item or an upgrade level. BOT_OPTIONS (one string) adds options to the
# command line; with TRACE, the bot writes its economy trace there and the
# trace must open with the start line and close with the end line.
set(command ${PROGRAM} --headless --memory --bot --minutes ${MINUTES})
if(DEFINED BOT_OPTIONS)
  separate_arguments(options UNIX_COMMAND "${BOT_OPTIONS}")
  list(APPEND command ${options})
endif()
if(DEFINED TRACE)
  file(REMOVE ${TRACE})
  list(APPEND command --bot-trace ${TRACE})
endif()
execute_process(
  COMMAND ${command}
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
if(DEFINED TRACE)
  if(NOT EXISTS ${TRACE})
    message(FATAL_ERROR "the bot wrote no trace to ${TRACE}")
  endif()
  file(STRINGS ${TRACE} trace)
  list(LENGTH trace trace_lines)
  list(GET trace 0 first)
  list(GET trace -1 last)
  if(trace_lines LESS 3 OR NOT first MATCHES "\"type\":\"start\"" OR NOT last MATCHES "\"type\":\"end\"")
    message(FATAL_ERROR "the trace ${TRACE} does not run from a start line to an end line (${trace_lines} lines)")
  endif()
endif()

# Runs a command and checks its exit status and what it left behind:
#   cmake -DCOMMAND="prog;arg;..." -DSTATUS=1 [-DABSENT=file] [-DSTDERR=regex] [-DSTDERR_LINES=n]
#         -P ExpectExit.cmake
# A crash or any other status fails, as does an ABSENT file that exists, a
# standard error that does not match STDERR or does not hold STDERR_LINES
# lines.
if(ABSENT)
  file(REMOVE "${ABSENT}")
endif()
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_VARIABLE out)
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${out}\n${err}")
endif()
if(ABSENT AND EXISTS "${ABSENT}")
  message(FATAL_ERROR "${ABSENT} was written")
endif()
if(STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match \"${STDERR}\":\n${err}")
endif()
if(DEFINED STDERR_LINES)
  string(REGEX MATCHALL "\n" breaks "${err}")
  list(LENGTH breaks lines)
  if(NOT lines EQUAL STDERR_LINES)
    message(FATAL_ERROR "standard error holds ${lines} lines, expected ${STDERR_LINES}:\n${err}")
  endif()
endif()

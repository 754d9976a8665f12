# Runs tarveno-setup as a user does and checks what it did:
#   -DSETUP=program -DARGS=a|b|c      the program and its arguments
#   -DWHERE=a|b                       arguments put before ARGS and FIRST
#   -DSTATUS=n                        the exit status expected
#   -DOUTPUT_FILE=file                the standard output expected, byte for byte
#   -DOUTPUT=text                     or these lines (each ended by a line end)
#   -DCHECK_FILE=file -DCHECK=regex   a file that must match afterwards
#   -DPREFIX_FROM=dir -DPREFIX=dir    a fresh copy of a fixture prefix first
#   -DLINKS=name=target|...           symbolic links made in that copy
#   -DFIRST=a|b|c                     a run before the one checked
# (Arguments are separated by "|", which survives CTest's list handling.)
foreach(list ARGS FIRST WHERE LINKS)
  if(DEFINED ${list})
    string(REPLACE "|" ";" ${list} "${${list}}")
  endif()
endforeach()
if(DEFINED PREFIX)
  file(REMOVE_RECURSE ${PREFIX})
  file(COPY ${PREFIX_FROM}/ DESTINATION ${PREFIX})
  foreach(link IN LISTS LINKS)
    string(REGEX MATCH "^([^=]+)=(.*)$" _ "${link}")
    get_filename_component(folder ${PREFIX}/${CMAKE_MATCH_1} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_MATCH_2} ${PREFIX}/${CMAKE_MATCH_1} SYMBOLIC)
  endforeach()
endif()
if(DEFINED FIRST)
  execute_process(COMMAND ${SETUP} ${WHERE} ${FIRST} OUTPUT_QUIET ERROR_QUIET)
endif()
execute_process(COMMAND ${SETUP} ${WHERE} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED OUTPUT_FILE)
  file(READ ${OUTPUT_FILE} expected)
elseif(DEFINED OUTPUT)
  set(expected "${OUTPUT}\n")
endif()
if(DEFINED expected AND NOT out STREQUAL expected)
  message(FATAL_ERROR "stdout:\n${out}\nexpected:\n${expected}\nstderr:\n${err}")
endif()
if(DEFINED CHECK_FILE)
  file(READ ${CHECK_FILE} content)
  if(NOT content MATCHES "${CHECK}")
    message(FATAL_ERROR "${CHECK_FILE} does not match ${CHECK}:\n${content}")
  endif()
endif()
message(STATUS "stdout:\n${out}stderr:\n${err}")

# Runs COMMAND (a list) as on a machine without a session: no
# XDG_RUNTIME_DIR, the offscreen platform. Fails when it does not end with
# status 0 or when its standard error holds a notice of Qt's.
#   cmake "-DCOMMAND=prog;arg;..." -P QuietRun.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen ${COMMAND}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}\n${out}\n${err}")
endif()
if(err MATCHES "XDG_RUNTIME_DIR|This plugin does not support|QStandardPaths")
  message(FATAL_ERROR "a notice of Qt's on the standard error:\n${err}")
endif()
message("${out}")

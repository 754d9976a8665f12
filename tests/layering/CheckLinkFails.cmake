# Builds the fixture of two layers twice: without an upward call it must
# build, with one (the lower folder calling a function of the upper one) its
# link must fail on that function.
#
#   cmake -DFIXTURE=<dir> -DMODULE=<PmxLayers.cmake> -DWORK=<dir>
#         -DGENERATOR=<generator> -DCXX=<compiler> -P CheckLinkFails.cmake

foreach(var FIXTURE MODULE WORK GENERATOR CXX)
  if(NOT ${var})
    message(FATAL_ERROR "usage: cmake -DFIXTURE= -DMODULE= -DWORK= -DGENERATOR= -DCXX= -P CheckLinkFails.cmake")
  endif()
endforeach()

foreach(upward OFF ON)
  set(bin ${WORK}/upward-${upward})
  file(REMOVE_RECURSE ${bin})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${bin} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} -DPMX_LAYERS_MODULE=${MODULE} -DUPWARD=${upward}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc)
    message(FATAL_ERROR "the fixture does not configure:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${bin}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT upward AND rc)
    message(FATAL_ERROR "layers without an upward call do not build:\n${out}")
  endif()
  if(upward)
    if(NOT rc)
      message(FATAL_ERROR "a call from the lower layer into the upper one linked")
    endif()
    if(NOT out MATCHES "undefined reference to `upperValue\\(\\)'")
      message(FATAL_ERROR "the build failed, but not on the upward call:\n${out}")
    endif()
    message(STATUS "the upward call does not link, as it must")
  endif()
endforeach()

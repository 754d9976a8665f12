# Builds an API reference and checks it:
#   cmake -DDOXYGEN=doxygen -DDOXYFILE=<Doxyfile> -DCHECK=<check-reference> -P RunReference.cmake
# Fails on a warning of Doxygen's (the log is printed) and on what
# check-reference finds in the XML it wrote (beside the Doxyfile, in xml/).
get_filename_component(out ${DOXYFILE} DIRECTORY)
file(REMOVE_RECURSE ${out}/xml)
execute_process(COMMAND ${DOXYGEN} ${DOXYFILE} WORKING_DIRECTORY ${out} RESULT_VARIABLE rc
                OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT rc EQUAL 0)
  file(READ ${out}/warnings.log warnings)
  message(FATAL_ERROR "Doxygen warned (${rc}):\n${said}${warnings}")
endif()
execute_process(COMMAND ${CHECK} ${out}/xml RESULT_VARIABLE rc OUTPUT_VARIABLE found ERROR_VARIABLE found)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "The API reference is not one to read (${rc}):\n${found}")
endif()
message("The API reference: ${out}/html/index.html")

# Installs the build BUILD_DIR into WORK/prefix, configures and builds the
# program PROGRAM of SOURCE against that prefix only, runs it on PLAN and checks that
# its PDF has PAGES pages. Each run starts from an empty WORK.
#
# Without PAGES the program runs in WORK on PLAN (when given) and its exit
# status alone decides.
#
#   -DBUILD_DIR= -DSOURCE= -DPROGRAM= -DWORK= [-DPLAN=] [-DPAGES=] -DGENERATOR= -DCXX=
#   [-DLAUNCHER=ccache] [-DCCACHE_DIR=] [-DCCACHE_BASEDIR=] [-DCXX_FLAGS=] [-DLINK_FLAGS=]
if(DEFINED PAGES)
  find_program(PDFINFO pdfinfo)
  if(NOT PDFINFO)
    message(FATAL_ERROR "poppler-utils (pdfinfo) not installed: skipped")
  endif()
endif()
if(CCACHE_DIR)
  set(ENV{CCACHE_DIR} ${CCACHE_DIR})
endif()
if(CCACHE_BASEDIR)
  set(ENV{CCACHE_BASEDIR} ${CCACHE_BASEDIR})
  set(ENV{CCACHE_NOHASHDIR} 1)
endif()

# Runs a step; on failure prints what it said and stops.
function(step what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/runtime)
file(CHMOD ${WORK}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(prefix ${WORK}/prefix)

step("Installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON)
if(LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
if(CXX_FLAGS)
  list(APPEND configure "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
if(LINK_FLAGS)
  list(APPEND configure "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
endif()
step("Configuring the program" ${configure})
file(STRINGS ${WORK}/build/CMakeCache.txt found REGEX "^Tarveno_DIR:")
if(NOT found MATCHES "=${prefix}/")
  message(FATAL_ERROR "The package was not found in ${prefix}: ${found}")
endif()
step("Building the program" ${CMAKE_COMMAND} --build ${WORK}/build)

set(program ${WORK}/build/${PROGRAM})
if(NOT DEFINED PAGES)
  step("Running the program" ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${WORK}/runtime ${program}
       ${PLAN})
  message("${output}${program} ran; installed in ${prefix}")
  return()
endif()
step("Running the program" ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${WORK}/runtime
     ${program} ${PLAN} ${WORK}/plan.pdf)
step("Reading the PDF" ${PDFINFO} ${WORK}/plan.pdf)
if(NOT output MATCHES "Pages: +${PAGES}\n")
  message(FATAL_ERROR "The program's PDF has not ${PAGES} pages:\n${output}")
endif()
message("${program} printed ${PAGES} pages; installed in ${prefix}")

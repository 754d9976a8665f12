# What `cmake --install` puts under the prefix: the library, its headers,
# the programs, the Qt Designer plugin (when built), and the CMake package
# an application finds with find_package(Tarveno CONFIG REQUIRED), whose
# target Tarveno::Tarveno carries the include folder, the Qt 6 modules and
# C++20.
#
#   lib/libtarveno.so*                  the library
#   include/tarveno/*.h                 every unit's header, in one folder,
#                                       tarveno_export.h and tarveno_version.h
#   bin/tarveno-planner, tarveno-setup  the example planner, the installer
#   lib/cmake/Tarveno/                  the package files
#   lib/<arch>/qt6/plugins/designer/    the Designer plugin
#
# (lib is GNUInstallDirs' CMAKE_INSTALL_LIBDIR.)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(PMX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tarveno)
# The Qt modules the library links publicly, for the package file.
set(PMX_QT_COMPONENTS "Core Gui Widgets PrintSupport")

# The headers include each other by bare file name. In one folder each such
# include finds its sibling first, whatever else is on an application's
# include path; an application includes them as <tarveno/pmxDataSource.h>.
file(GLOB_RECURSE PMX_PUBLIC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h)
set(names)
foreach(header IN LISTS PMX_PUBLIC_HEADERS)
  get_filename_component(name ${header} NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "Two headers named ${name} under src/: the installed headers share one folder")
  endif()
  list(APPEND names ${name})
endforeach()

target_include_directories(tarveno INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(tarveno PUBLIC cxx_std_20)
set_target_properties(tarveno PROPERTIES
  EXPORT_NAME Tarveno
  VERSION ${PROJECT_VERSION}
  # No stable binary interface before 1.0: each minor version is its own.
  SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})

# Installed programs and plugins find the library relative to themselves,
# so that the prefix can be moved.
function(pmx_install_rpath target from)
  file(RELATIVE_PATH rel /${from} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${rel}")
endfunction()
pmx_install_rpath(tarveno-planner ${CMAKE_INSTALL_BINDIR})

install(TARGETS tarveno EXPORT TarvenoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PMX_PUBLIC_HEADERS} ${PMX_EXPORT_HEADER} ${PMX_VERSION_HEADER} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tarveno)
install(TARGETS tarveno-planner tarveno-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tarveno-designer)
  pmx_install_rpath(tarveno-designer ${PMX_DESIGNER_PLUGIN_DIR})
  install(TARGETS tarveno-designer LIBRARY DESTINATION ${PMX_DESIGNER_PLUGIN_DIR})
endif()

install(EXPORT TarvenoTargets NAMESPACE Tarveno:: DESTINATION ${PMX_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TarvenoConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TarvenoConfig.cmake INSTALL_DESTINATION ${PMX_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TarvenoConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TarvenoConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/TarvenoConfigVersion.cmake
  DESTINATION ${PMX_PACKAGE_DIR})

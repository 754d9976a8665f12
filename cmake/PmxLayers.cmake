# Layers the linker enforces.
#
#   pmx_add_layers(PREFIX <prefix> ROOT <dir> DIRS <dir>... [LIBRARIES <lib>...]
#                  [OBJECTS_VAR <var>] [INCLUDES_VAR <var>])
#
# Each folder of DIRS (bottom up, relative to ROOT) becomes an object library
# <prefix>_<folder name> of the folder's *.cpp and *.h. It sees its own headers
# and, through the library it links, those of the folders below it; nothing
# above. LIBRARIES (Qt, say) are linked by the bottom folder and reach every
# folder above through it.
#
# Each folder's objects are also linked into a shared object of its own,
# <prefix>_<folder name>_linked, against those of the folders below and with
# every undefined symbol an error (-Wl,--no-undefined): a folder that calls a
# function defined only in a folder above it does not link, and the build
# fails there. The check is made when PMX_LINK_CHECK is on (a sanitizer's
# runtime is linked only into programs, so its builds turn it off).
#
# OBJECTS_VAR receives the objects of every folder (for the library that is
# their union), INCLUDES_VAR the folders' include directories.

function(pmx_add_layers)
  if(NOT DEFINED PMX_LINK_CHECK)
    set(PMX_LINK_CHECK ON)
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PREFIX;ROOT;OBJECTS_VAR;INCLUDES_VAR" "DIRS;LIBRARIES")
  set(objects)
  set(includes)
  set(lower)
  set(linked_below)
  foreach(dir ${arg_DIRS})
    get_filename_component(name ${dir} NAME)
    set(layer ${arg_PREFIX}_${name})
    file(GLOB files CONFIGURE_DEPENDS ${arg_ROOT}/${dir}/*.cpp ${arg_ROOT}/${dir}/*.h)
    add_library(${layer} OBJECT ${files})
    set_target_properties(${layer} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${layer} PUBLIC ${arg_ROOT}/${dir})
    # Public: a folder's headers include those of the folders below.
    if(lower)
      target_link_libraries(${layer} PUBLIC ${lower})
    else()
      target_link_libraries(${layer} PUBLIC ${arg_LIBRARIES})
    endif()
    if(TARGET pmx_warnings)
      target_link_libraries(${layer} PRIVATE pmx_warnings)
    endif()

    if(PMX_LINK_CHECK)
      add_library(${layer}_linked SHARED $<TARGET_OBJECTS:${layer}>)
      target_link_options(${layer}_linked PRIVATE LINKER:--no-undefined)
      target_link_libraries(${layer}_linked PRIVATE ${linked_below} ${arg_LIBRARIES})
      list(APPEND linked_below ${layer}_linked)
    endif()

    list(APPEND objects $<TARGET_OBJECTS:${layer}>)
    list(APPEND includes ${arg_ROOT}/${dir})
    set(lower ${layer})
  endforeach()
  if(arg_OBJECTS_VAR)
    set(${arg_OBJECTS_VAR} ${objects} PARENT_SCOPE)
  endif()
  if(arg_INCLUDES_VAR)
    set(${arg_INCLUDES_VAR} ${includes} PARENT_SCOPE)
  endif()
endfunction()

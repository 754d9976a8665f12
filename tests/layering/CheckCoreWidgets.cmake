# Checks that no file of the core folders includes a Qt Widgets header,
# neither itself nor through a header of the source tree: the core sees
# widget types by name only. The Qt Widgets headers are the files of the
# installed module's include folder (class headers, lower-case headers and
# the module header alike), so no header of the module escapes the check.
# Headers of the source tree are included by plain name and looked up by
# that name.
#
#   cmake -DSRC=<repo>/src -DQTWIDGETS=<include folder of QtWidgets>
#         "-DCORE=framework/model;framework/time;..." -P CheckCoreWidgets.cmake

if(NOT SRC OR NOT QTWIDGETS OR NOT CORE)
  message(FATAL_ERROR "usage: cmake -DSRC=<src> -DQTWIDGETS=<dir> -DCORE=<folders> -P CheckCoreWidgets.cmake")
endif()
if(NOT IS_DIRECTORY ${QTWIDGETS})
  message(FATAL_ERROR "no Qt Widgets headers in ${QTWIDGETS}")
endif()

file(GLOB qtHeaders RELATIVE ${QTWIDGETS} ${QTWIDGETS}/*)
list(LENGTH qtHeaders qtCount)
if(qtCount LESS 100)
  message(FATAL_ERROR "${QTWIDGETS} holds ${qtCount} files: not the Qt Widgets headers")
endif()
foreach(h ${qtHeaders})
  set(QT_${h} 1)
endforeach()

# The includes of `file`, by the name written (either kind of quotes).
function(includes_of file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  set(names)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# A name that names a Qt Widgets header ("QLineEdit", "QtWidgets/QLineEdit",
# "qlineedit.h", "QtWidgets").
function(is_widgets_header name out)
  string(REGEX REPLACE "^QtWidgets/" "" base "${name}")
  if(DEFINED QT_${base} OR name STREQUAL "QtWidgets")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Headers of the source tree: their includes.
file(GLOB_RECURSE treeHeaders ${SRC}/*.h)
set(names)
foreach(path ${treeHeaders})
  get_filename_component(name ${path} NAME)
  includes_of(${path} inc)
  set(INC_${name} ${inc})
  list(APPEND names ${name})
endforeach()

# REACH_<header>: the chain of includes from the header to a Qt Widgets
# header, for the headers that reach one. Grown until nothing changes.
set(changed TRUE)
while(changed)
  set(changed FALSE)
  foreach(name ${names})
    if(DEFINED REACH_${name})
      continue()
    endif()
    foreach(inc ${INC_${name}})
      is_widgets_header(${inc} widgets)
      if(widgets)
        set(REACH_${name} "${name} -> <${inc}>")
      elseif(DEFINED REACH_${inc})
        set(REACH_${name} "${name} -> ${REACH_${inc}}")
      endif()
      if(DEFINED REACH_${name})
        set(changed TRUE)
        break()
      endif()
    endforeach()
  endforeach()
endwhile()

set(errors)
foreach(dir ${CORE})
  file(GLOB files RELATIVE ${SRC} ${SRC}/${dir}/*.h ${SRC}/${dir}/*.cpp)
  foreach(f ${files})
    includes_of(${SRC}/${f} inc)
    foreach(name ${inc})
      is_widgets_header(${name} widgets)
      if(widgets)
        list(APPEND errors "${f} -> <${name}>")
      elseif(DEFINED REACH_${name})
        list(APPEND errors "${f} -> ${REACH_${name}}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "core files that include Qt Widgets headers:\n  ${text}")
endif()
message(STATUS "the core includes no Qt Widgets header")

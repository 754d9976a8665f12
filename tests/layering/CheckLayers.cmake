# Checks that no file of the library includes a header from a folder above
# its own. The folders, bottom up: platform, framework/<LAYERS...>,
# printpreview. Headers are included by plain name, so every header name
# is looked up in the folder that holds it.
#
#   cmake -DSRC=<repo>/src "-DLAYERS=widgets;model;..." -P CheckLayers.cmake

if(NOT SRC OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DSRC=<src> -DLAYERS=<list> -P CheckLayers.cmake")
endif()

set(dirs platform)
foreach(layer ${LAYERS})
  list(APPEND dirs framework/${layer})
endforeach()
list(APPEND dirs printpreview)

# header name -> rank of its folder
set(rank 0)
foreach(dir ${dirs})
  file(GLOB headers RELATIVE ${SRC}/${dir} ${SRC}/${dir}/*.h)
  foreach(h ${headers})
    if(DEFINED HDR_${h})
      message(FATAL_ERROR "header ${h} exists in two folders")
    endif()
    set(HDR_${h} ${rank})
    set(DIR_${h} ${dir})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(errors)
set(rank 0)
foreach(dir ${dirs})
  file(GLOB files RELATIVE ${SRC} ${SRC}/${dir}/*.h ${SRC}/${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${SRC}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
      if(DEFINED HDR_${inc} AND HDR_${inc} GREATER rank)
        list(APPEND errors "${f} -> ${DIR_${inc}}/${inc}")
      endif()
    endforeach()
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "includes that reach a higher layer:\n  ${text}")
endif()
message(STATUS "layering ok")

# Checks that no file of the given folders includes the header of a bar
# kind without naming anything that header declares: a unit that only
# handles bars through TPMXGanttBar's virtuals does not learn each kind, and
# an include left behind tells a reader otherwise.
#
# A bar kind's header is a header of framework/chart that declares a class
# deriving, directly or through others, from TPMXGanttBar (the base's own
# header is not one). What it declares: its classes, structs, enumerations,
# aliases and the functions it declares at file level. A file uses the
# header when it names one of those outside comments, string literals and
# include lines.
#
#   cmake -DSRC=<repo>/src "-DDIRS=framework/chart;framework/tree;..." -P CheckBarKindIncludes.cmake

cmake_policy(VERSION 3.25)

if(NOT SRC OR NOT DIRS)
  message(FATAL_ERROR "usage: cmake -DSRC=<src> -DDIRS=<folders> -P CheckBarKindIncludes.cmake")
endif()

set(ident "[A-Za-z_][A-Za-z0-9_]*")
string(ASCII 1 open)
string(ASCII 2 close)

# The text of `file` without comments, string literals and include lines.
function(code_of file out)
  file(READ ${file} text)
  string(REGEX REPLACE "\\\\\"" "" text "${text}")
  string(REGEX REPLACE "\"[^\"\n]*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  # Block comments: CMake's regex has no lazy match, so cut at each "/*".
  string(REPLACE "/*" "${open}" text "${text}")
  string(REPLACE "*/" "${close}" text "${text}")
  string(REGEX REPLACE "${open}[^${close}]*${close}" "" text "${text}")
  string(REGEX REPLACE "(^|\n)[ \t]*#[ \t]*include[^\n]*" "\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The names `header` declares at file level, and the (class base) pairs of
# the classes it defines.
function(declared_names header namesOut basesOut)
  code_of(${header} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(names)
  set(bases)
  foreach(line IN LISTS lines)
    if(line MATCHES ";[ \t]*$")
      # A declaration only (a class named, not defined).
    elseif(line MATCHES "^(class|struct)( TARVENO_EXPORT)? (${ident})( final)?( *: *public (${ident}))?")
      set(cls ${CMAKE_MATCH_3})
      set(base "${CMAKE_MATCH_6}")
      list(APPEND names ${cls})
      if(base)
        list(APPEND bases "${cls}=${base}")
      endif()
    elseif(line MATCHES "^enum( class)? (${ident})")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^using (${ident}) =")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(TARVENO_EXPORT )?(inline )?(const )?${ident}(::${ident})?(<[^>]*>)?[ *&]+(${ident})\\(")
      if(NOT line MATCHES "^(return|class|struct|enum|using|template|namespace) ")
        list(APPEND names ${CMAKE_MATCH_6})
      endif()
    endif()
  endforeach()
  set(${namesOut} ${names} PARENT_SCOPE)
  set(${basesOut} ${bases} PARENT_SCOPE)
endfunction()

# The classes of the chart layer and their bases.
file(GLOB chartHeaders ${SRC}/framework/chart/*.h)
set(allBases)
foreach(path ${chartHeaders})
  get_filename_component(name ${path} NAME)
  declared_names(${path} names bases)
  set(NAMES_${name} ${names})
  foreach(pair ${bases})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 cls)
    list(GET pair 1 base)
    set(BASE_${cls} ${base})
    set(HEADER_${cls} ${name})
    list(APPEND allBases ${cls})
  endforeach()
endforeach()

# Bar kinds: the classes whose chain of bases reaches TPMXGanttBar.
set(kindHeaders)
foreach(cls ${allBases})
  set(c ${cls})
  set(steps 0)
  while(DEFINED BASE_${c} AND NOT BASE_${c} STREQUAL "TPMXGanttBar" AND steps LESS 20)
    set(c ${BASE_${c}})
    math(EXPR steps "${steps} + 1")
  endwhile()
  if(DEFINED BASE_${c} AND BASE_${c} STREQUAL "TPMXGanttBar")
    list(APPEND kindHeaders ${HEADER_${cls}})
  endif()
endforeach()
list(REMOVE_DUPLICATES kindHeaders)
list(REMOVE_ITEM kindHeaders pmxGanttBar.h)
if(NOT kindHeaders)
  message(FATAL_ERROR "no bar kind's header in ${SRC}/framework/chart")
endif()

set(errors)
foreach(dir ${DIRS})
  file(GLOB files RELATIVE ${SRC} ${SRC}/${dir}/*.h ${SRC}/${dir}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${SRC}/${f} incLines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    set(included)
    foreach(line ${incLines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
      list(FIND kindHeaders ${inc} at)
      if(at GREATER -1)
        list(APPEND included ${inc})
      endif()
    endforeach()
    if(NOT included)
      continue()
    endif()
    code_of(${SRC}/${f} code)
    foreach(inc ${included})
      set(used FALSE)
      foreach(n ${NAMES_${inc}})
        if(code MATCHES "(^|[^A-Za-z0-9_])${n}([^A-Za-z0-9_]|$)")
          set(used TRUE)
          break()
        endif()
      endforeach()
      if(NOT used)
        list(APPEND errors "${f} includes ${inc} and names nothing it declares")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "bar kinds' headers included for nothing:\n  ${text}")
endif()
list(JOIN kindHeaders ", " kinds)
message(STATUS "every include of a bar kind's header is used (${kinds})")

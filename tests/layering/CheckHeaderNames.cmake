# Checks that the headers add none of the platform layer's names to the
# global namespace, where they would clash with an application's own: each
# header of src/platform declares everything inside `namespace tarveno`
# (outside it only comments, preprocessor lines and forward declarations
# of Qt's classes), and no header of src brings names out of a namespace
# with a `using namespace` or a using-declaration of tarveno's at namespace
# scope. A using-declaration inside a class (indented) is its own.
#
#   cmake -DSRC=<repo>/src -P CheckHeaderNames.cmake

if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<src> -P CheckHeaderNames.cmake")
endif()

get_filename_component(SRC ${SRC} ABSOLUTE)
string(ASCII 1 semicolon)
string(ASCII 2 open)
string(ASCII 3 close)
set(faults)
file(GLOB_RECURSE headers RELATIVE ${SRC} ${SRC}/*.h)
list(SORT headers)
if(NOT headers)
  message(FATAL_ERROR "no headers in ${SRC}")
endif()
foreach(h ${headers})
  # One list item a line; the characters that a CMake list treats as its
  # own (";", and "[" "]" which join items) stand in for by control
  # characters until the report.
  file(READ ${SRC}/${h} text)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open}" text "${text}")
  string(REPLACE "]" "${close}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  set(depth 0) # 1 inside namespace tarveno
  set(opened NO)
  set(inComment NO)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "^(using namespace |using (enum )?tarveno::)")
      list(APPEND faults "${h}:${n}: ${line}")
    endif()
    if(NOT h MATCHES "^platform/")
      continue()
    endif()
    if(inComment)
      if(line MATCHES "\\*/")
        set(inComment NO)
      endif()
      continue()
    endif()
    if(line MATCHES "^namespace tarveno {")
      set(depth 1)
      set(opened YES)
    elseif(line MATCHES "^} // namespace tarveno")
      set(depth 0)
    elseif(depth EQUAL 0 AND NOT line MATCHES "^[ \t]*(//.*|#.*|(class|struct) Q[A-Za-z0-9_]*${semicolon}[ \t]*)?$")
      if(line MATCHES "^[ \t]*/\\*" AND NOT line MATCHES "\\*/")
        set(inComment YES)
      else()
        list(APPEND faults "${h}:${n}: outside namespace tarveno: ${line}")
      endif()
    endif()
  endforeach()
  if(h MATCHES "^platform/" AND NOT opened)
    list(APPEND faults "${h}: declares nothing in namespace tarveno")
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open}" "[" text "${text}")
  string(REPLACE "${close}" "]" text "${text}")
  message(FATAL_ERROR "Headers that put names into the global namespace:\n  ${text}")
endif()
list(LENGTH headers count)
message("${count} headers add none of the platform layer's names to the global namespace")

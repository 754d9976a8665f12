# Checks that README shows each of FILES whole, as an indented code block
# (each line indented by four spaces, empty lines empty).
#
#   -DREADME= -DFILES=a;b
file(READ ${README} readme)
foreach(f IN LISTS FILES)
  file(READ ${f} text)
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" "\n    " block "    ${text}")
  string(REGEX REPLACE "\n    (\n|$)" "\n\\1" block "${block}")
  string(REGEX REPLACE "\n    (\n|$)" "\n\\1" block "${block}")
  string(FIND "${readme}" "${block}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} does not show ${f} as it is:\n${block}")
  endif()
endforeach()

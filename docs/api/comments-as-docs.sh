#!/bin/sh
# The input filter of the API reference: a line that is a comment alone
# ("// text") becomes a documentation line ("/// text"), its characters
# that Doxygen would read as commands or markup escaped (and the dots that
# would end a list: ".." and a dot after a space). Comments after code on
# the same line stay comments.
exec sed -E -e '/^[[:space:]]*\/\/([^/]|$)/{
s/([\\@<>&#%$])/\\\1/g
s/\.\./\\.\\./g
s/([[:space:]])\./\1\\./g
s/^([[:space:]]*)\/\//\1\/\/\//
}' "$1"

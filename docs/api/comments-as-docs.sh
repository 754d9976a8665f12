#!/bin/sh
# The input filter of the API reference: comments-as-docs.awk on the header,
# which it reads twice (first for its contract and classes).
exec awk -f "$(dirname "$0")/comments-as-docs.awk" "$1" "$1"

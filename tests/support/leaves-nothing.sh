#!/bin/sh
# leaves-nothing.sh PROGRAM [ARGS...]: runs a test program with a temporary
# folder of its own (TMPDIR) and fails when the program fails or leaves
# anything in it: every test removes what it makes. The folder goes again.
dir="$(mktemp -d)" || exit 1
TMPDIR="$dir" "$@"
status=$?
left="$(ls -A "$dir")"
rm -rf "$dir"
if [ -n "$left" ]; then
  echo "left in the temporary folder: $left" >&2
  exit 1
fi
exit "$status"

#!/bin/sh
# The game's layer libraries in this build folder: every library's link check (a program taking in all
# of the library and linking only the libraries below it) builds, and a program whose source calls a
# higher layer fails to link, naming the call.
# Usage: layer_libraries_test.sh BUILD_DIR CLIMBING_TARGET CLIMBING_SYMBOL LINK_CHECK_TARGET...
set -eu
build=$1 climbing=$2 symbol=$3
shift 3
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0

for check in "$@"; do
  if cmake --build "$build" --target "$check" > "$log" 2>&1; then
    echo "ok $check: links alone"
  else
    echo "FAIL $check: the library does not link against the ones below it"; cat "$log"; failed=1
  fi
done

if cmake --build "$build" --target "$climbing" > "$log" 2>&1; then
  echo "FAIL $climbing: a call into a higher layer linked"; failed=1
elif ! grep -q "undefined.*$symbol" "$log"; then
  echo "FAIL $climbing: the link failed without naming $symbol"; cat "$log"; failed=1
else
  echo "ok $climbing: fails to link on $symbol"
fi
exit $failed

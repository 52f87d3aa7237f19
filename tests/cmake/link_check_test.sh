#!/bin/sh
# The link check of the layer libraries (cmake/KestoTargets.cmake) over scratch projects: a call from a
# lower layer into a higher one fails the build and names the symbol; the same call inside one group of
# layers, and a call downwards, build.
# Usage: link_check_test.sh SOURCE_ROOT [cmake arguments: compiler, linker flags]
set -eu
root=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_case NAME GROUPS LOW_CALLS_HIGH: a project of two layers, low and high, listed as GROUPS.
make_case() {
  dir="$work/$1"
  mkdir -p "$dir/layers/low" "$dir/layers/high"
  cat > "$dir/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(link_check_case CXX)
include($root/cmake/KestoTargets.cmake)
kesto_layer_libraries(scratch \${CMAKE_CURRENT_SOURCE_DIR}/layers $2)
CMAKE
  if [ "$3" = yes ]; then
    printf 'int climbedInto();\nint lowValue() { return climbedInto() + 1; }\n' > "$dir/layers/low/Low.cpp"
  else
    printf 'int lowValue() { return 1; }\n' > "$dir/layers/low/Low.cpp"
  fi
  printf 'int lowValue();\nint climbedInto() { return 2; }\nint highValue() { return lowValue() + 1; }\n' \
    > "$dir/layers/high/High.cpp"
  cmake -S "$dir" -B "$dir/build" -G Ninja "$@" > "$dir/configure.log" 2>&1 || { cat "$dir/configure.log"; exit 1; }
}

failed=0
# expect NAME GROUPS LOW_CALLS_HIGH OUTCOME [cmake arguments]
expect() {
  name=$1 groups=$2 climbs=$3 outcome=$4
  shift 4
  make_case "$name" "$groups" "$climbs" "$@"
  if cmake --build "$work/$name/build" > "$work/$name/build.log" 2>&1; then got=links; else got=fails; fi
  if [ "$got" != "$outcome" ]; then
    echo "FAIL $name: expected the build to $outcome, it $got"; cat "$work/$name/build.log"; failed=1
  elif [ "$outcome" = fails ] && ! grep -q "climbedInto" "$work/$name/build.log"; then
    echo "FAIL $name: the failed link does not name the climbing call"; cat "$work/$name/build.log"; failed=1
  else
    echo "ok $name: $got"
  fi
}

expect climbing_call "low high" yes fails "$@"
expect climbing_call_in_one_group "low+high" yes links "$@"
expect downward_call "low high" no links "$@"
exit $failed

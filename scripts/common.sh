# Shared settings of the project's scripts (sourced, not run).
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_RELEASE="$ROOT/build/release"
BUILD_TEST="$ROOT/build/asan"
JOBS=$(nproc)
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}

configure_release() {
  cmake -S "$ROOT" -B "$BUILD_RELEASE" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTO_TESTS=OFF -DKESTO_BENCH=ON >/dev/null
}
# The project's own checks treat warnings as errors (a user's plain build only shows them). Line tables
# are enough debug information for the sanitizers' reports and keep the build a third of the size.
configure_test() {
  cmake -S "$ROOT" -B "$BUILD_TEST" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTO_SANITIZE=ON \
    -DKESTO_TESTS=ON -DKESTO_BENCH=OFF -DKESTO_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
}
BUILD_TSAN="$ROOT/build/tsan"
configure_tsan() {
  cmake -S "$ROOT" -B "$BUILD_TSAN" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DKESTO_TSAN=ON -DKESTO_TESTS=ON -DKESTO_BENCH=OFF -DKESTO_WERROR=ON >/dev/null
}
BUILD_FUZZ="$ROOT/build/fuzz"
FUZZ_TARGETS="lua bin xml json texture pipeline events shader stream inputmap entitydata httpdate tileset level texttable bidi sprites font sound match peer mesh"
configure_fuzz() {
  cmake -S "$ROOT/fuzz" -B "$BUILD_FUZZ" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
}
# run_fuzz TARGET SECONDS: fuzzes from the seed corpus in tests/fuzz/corpus/TARGET; new inputs go to a
# scratch corpus in the build folder, findings (crash-*, leak-*, timeout-*) to $BUILD_FUZZ/findings.
run_fuzz() {
  local target=$1 seconds=$2
  local work="$BUILD_FUZZ/corpus/$target"
  mkdir -p "$work" "$BUILD_FUZZ/findings"
  "$BUILD_FUZZ/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$BUILD_FUZZ/findings/$target-" \
    "$work" "$ROOT/tests/fuzz/corpus/$target"
}

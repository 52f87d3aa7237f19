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
configure_test() {
  cmake -S "$ROOT" -B "$BUILD_TEST" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTO_SANITIZE=ON \
    -DKESTO_TESTS=ON -DKESTO_BENCH=OFF >/dev/null
}

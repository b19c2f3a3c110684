#!/usr/bin/env bash
# Builds and runs every test: the normal build, the AddressSanitizer+UndefinedBehaviorSanitizer
# build, the ThreadSanitizer build (suites that use threads) and the PUC Lua 5.1 build (script suites).
# Fails when any test fails or when a stage runs no test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
stage() {
  local preset=$1 dir=$2; shift 2
  echo "=== ${preset}: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== ${preset}: tests"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@")
}

stage default build
if [ "${VOSSA_TEST_QUICK:-0}" != "1" ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    stage asan build-asan
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 stage tsan build-tsan -L threads
  stage lua51 build-lua51 -L scripts
fi
echo "=== all test stages passed"

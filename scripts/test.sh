#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite.
#   scripts/test.sh             every test, built in ./build
#   scripts/test.sh --sanitize  the core and command-line tests, built with
#                               AddressSanitizer and UndefinedBehaviorSanitizer
#                               in ./build-sanitize: the readers of hostile
#                               files run under both, and any finding fails
#                               the test that met it
#   scripts/test.sh --tsan      the tests of work on several threads (runs,
#                               cases calculated again, exports in the
#                               background, a Tavex file read in two
#                               halves), built with ThreadSanitizer in
#                               ./build-tsan: a data race fails the test that
#                               met it
set -euo pipefail
cd "$(dirname "$0")/.."
TESTS=""
case "${1:-}" in
  "") ;;
  --sanitize)
    export ZELVAN_BUILD_DIR=${ZELVAN_SANITIZE_DIR:-build-sanitize}
    export ZELVAN_CMAKE_OPTIONS="-DZELVAN_SANITIZE=ON"
    # A finding ends the process with an exit code no test expects, also in
    # the programs the tests start (zelvan-cli, the Access reader).
    export ASAN_OPTIONS=exitcode=86:detect_stack_use_after_return=1:check_initialization_order=1
    export UBSAN_OPTIONS=exitcode=86:print_stacktrace=1:halt_on_error=1
    ;;
  --tsan)
    export ZELVAN_BUILD_DIR=${ZELVAN_TSAN_DIR:-build-tsan}
    export ZELVAN_CMAKE_OPTIONS="-DZELVAN_TSAN=ON"
    export ZELVAN_BUILD_TARGETS="reference_databases test_core_batch test_core_report test_cli zelvan-cli"
    export TSAN_OPTIONS=exitcode=86:halt_on_error=1:second_deadlock_stack=1
    TESTS="Thread|Background|CalculatedAgain|GroupedWithoutTheStatement"
    ;;
  *)
    echo "usage: $0 [--sanitize | --tsan]" >&2
    exit 2
    ;;
esac
scripts/setup.sh
scripts/fetch-test-data.sh "${ZELVAN_BUILD_DIR:-build}/testdata/mdb"
cd "${ZELVAN_BUILD_DIR:-build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" ${TESTS:+-R "$TESTS"}

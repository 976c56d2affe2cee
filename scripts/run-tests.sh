#!/usr/bin/env bash
# Installs the dependencies, builds the plug-in and every test with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs all tests under a virtual X display of their own. Run it
# as yourself: it asks sudo only to install missing packages.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh

build_dir=build/tests
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DVORQ_SANITIZE=ON -DVORQ_BUILD_TESTS=ON
cmake --build "$build_dir" --parallel "$(nproc)"

# Any sanitizer report ends the test that caused it, and so fails it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build_dir"
bash ../../scripts/with-virtual-display.sh ctest --output-on-failure --parallel "$(nproc)" --timeout 1200

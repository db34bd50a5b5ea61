#!/usr/bin/env bash
# Builds the threaded tests with ThreadSanitizer in a tree of their own (it cannot share one
# with AddressSanitizer) and runs them. Arguments: the source folder, the build folder.
set -euo pipefail
source_dir=$1
build=$2
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTF_SANITIZE_THREAD=ON -DTF_BUILD_TESTS=ON -DTF_BUILD_BENCH=OFF >/dev/null
ninja -C "$build" -j2 thread_tests
cd "$(mktemp -d)"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$build/tests/thread_tests"

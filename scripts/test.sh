#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan and runs every test: unit, widget and
# end-to-end (the last ones start their own virtual X display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTF_SANITIZE=ON -DTF_BUILD_BENCH=ON >/dev/null
ninja -C "$build" -j2
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
ctest --test-dir "$build" --output-on-failure -j2 --timeout 300
bash "$root/scripts/package_test.sh"  # the Debian package: built in Release with its tests, checked, started

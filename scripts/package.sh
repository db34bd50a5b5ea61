#!/usr/bin/env bash
# Builds the Debian package the way Debian's own tooling builds one: a Release build with the
# distribution's compiler and linker flags, its tests run in that build, then `cpack -G DEB`.
# The last line printed is the package's path (build-package/tableform_<version>_<arch>.deb).
# The end-to-end tests are left to scripts/test.sh, which runs them in its own build and starts
# the packaged program itself (scripts/package_test.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-package"

bash "$root/scripts/deps.sh"
cd "$root"  # dpkg-buildflags maps the current folder out of the debug paths
# Debian's hardening flags, all of them; without -g, since the package ships its programs stripped.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(DEB_CXXFLAGS_STRIP=-g dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTF_BUILD_TESTS=ON \
  -DTF_SANITIZE=OFF -DTF_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
echo "building the package's Release tree in $build (its output: $build/build.log)"
ninja -C "$build" -j2 >"$build/build.log" || { cat "$build/build.log"; exit 1; }
# The build is meant to be free of compiler warnings; any that a change brought show here.
if grep -q "warning:" "$build/build.log"; then
  grep -A3 "warning:" "$build/build.log" >&2
  echo "compiler warnings: $(grep -c "warning:" "$build/build.log") (above; all of $build/build.log)" >&2
fi
ctest --test-dir "$build" --output-on-failure -j2 --timeout 300 -E '^e2e\.'

rm -f "$build"/tableform_*.deb
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log"; exit 1; }
ls "$build"/tableform_*.deb

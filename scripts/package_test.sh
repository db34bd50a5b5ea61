#!/usr/bin/env bash
# The Debian package, built as scripts/package.sh builds it (a Release build whose own tests run
# first), unpacked into a scratch folder and checked there: its name, fields and dependencies,
# the files it holds, the launcher entry and the AppStream metadata through their validators, the
# version wherever it shows, lintian, and the unpacked program started on the demo database.
# Only on a throwaway machine (CI=true, as root) is it also installed with apt, started from
# PATH and purged again, leaving nothing behind; elsewhere nothing is installed system-wide.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-package"

bash "$root/scripts/package.sh"

# The one place the version comes from.
version=$(sed -n 's/^project(tableform VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || { echo "no version in project() of CMakeLists.txt" >&2; exit 1; }
deb="$build/tableform_${version}_$(dpkg --print-architecture).deb"

passed=0 failed=0 skipped=0
pass() { passed=$((passed + 1)); echo "ok: $*"; }
fail() { failed=$((failed + 1)); echo "FAIL: $*" >&2; }
skip() { skipped=$((skipped + 1)); echo "skipped: $*"; }
# check WHAT COMMAND...: runs COMMAND, its output shown only when it fails.
check() {
  local what=$1 out
  shift
  if out=$("$@" 2>&1); then pass "$what"; else fail "$what"$'\n'"$out"; fi
}

scratch=$(mktemp -d)
installed=0
cleanup() {
  # A package this script installed never stays, whatever failed.
  if ((installed)); then DEBIAN_FRONTEND=noninteractive dpkg --purge tableform >/dev/null 2>&1; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

if [[ ! -f $deb ]]; then
  fail "the package is named after the version: no $(basename "$deb") in $build"
  echo "package: $passed passed, $failed failed"
  exit 1
fi
pass "the package is built as $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
fields_hold() {
  [[ $(field Package) == tableform && $(field Version) == "$version" ]] || return 1
  local f
  for f in Maintainer Section Description; do
    [[ -n $(field "$f") ]] || { echo "no $f"; return 1; }
  done
}
check "name, version $version, maintainer, section and description in the control file" fields_hold
# Dependencies found from the libraries the programs link, not written by hand.
depends_on_linked() {
  local depends lib
  depends=$(field Depends)
  for lib in libqt6widgets6 libsqlite3-0 libpq5 libstdc++6; do
    [[ $depends =~ (^|, )"$lib"( |,|$) ]] || { echo "Depends: $depends lacks $lib"; return 1; }
  done
}
check "Depends lists the linked libraries" depends_on_linked

tree="$scratch/unpacked"
dpkg-deb -x "$deb" "$tree"
expected=(usr/bin/tableform usr/bin/tableform-demo-db usr/share/applications/tableform.desktop
  usr/share/man/man1/tableform.1.gz usr/share/man/man1/tableform-demo-db.1.gz
  usr/share/doc/tableform/copyright usr/share/doc/tableform/changelog.gz)
holds_files() {
  local f
  for f in "${expected[@]}"; do
    [[ -f $tree/$f ]] || { echo "missing: /$f"; return 1; }
  done
  [[ -x $tree/usr/bin/tableform && -x $tree/usr/bin/tableform-demo-db ]]
}
check "the programs, launcher entry, manual pages and documents are in it" holds_files

entry="$tree/usr/share/applications/tableform.desktop"
check "desktop-file-validate passes the launcher entry" desktop-file-validate "$entry"
# The entry starts the packaged program, with no file argument, and its icon is there at every
# size from 16 to 256 pixels, each as large as its folder says.
entry_resolves() {
  local exec icon size png
  exec=$(sed -n 's/^Exec=//p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [[ $exec == tableform && -x $tree/usr/bin/$exec ]] || { echo "Exec=$exec"; return 1; }
  for size in 16 22 24 32 48 64 128 256; do
    png="$tree/usr/share/icons/hicolor/${size}x$size/apps/$icon.png"
    [[ -f $png ]] || { echo "no $png"; return 1; }
    file -b "$png" | grep -q "PNG image data, $size x $size," || { file "$png"; return 1; }
  done
}
check "the entry's Exec and Icon resolve in the package, the icon at 16 to 256 pixels" entry_resolves

metainfo=$(find "$tree/usr/share/metainfo" -name '*.metainfo.xml' 2>/dev/null | head -1)
if [[ -z $metainfo ]]; then
  fail "no AppStream metainfo file in /usr/share/metainfo"
else
  check "appstreamcli validate passes $(basename "$metainfo")" appstreamcli validate --no-net "$metainfo"
  metainfo_matches() {
    grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" || { echo "no release $version"; return 1; }
    local launchable
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [[ -f $tree/usr/share/applications/$launchable ]] || { echo "launchable '$launchable' is not in the package"; return 1; }
    grep -q "<screenshot" "$metainfo" || { echo "no screenshot"; return 1; }
  }
  check "the metadata's release is $version and its launchable the packaged entry" metainfo_matches
fi

man_pages_show_version() {
  local page
  for page in tableform tableform-demo-db; do
    zcat "$tree/usr/share/man/man1/$page.1.gz" | grep -q '^\.TH .*"tableform '"$version"'"' ||
      { echo "$page.1 does not carry $version"; return 1; }
  done
}
check "both manual pages carry version $version" man_pages_show_version

# lintian's errors fail the package; its warnings and notes are shown.
lint_rc=0
lint=$(lintian --fail-on error "$deb" 2>&1 | grep -v "running with root privileges") || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || lint_rc=$?
if ((lint_rc == 0)); then
  pass "lintian finds no errors${lint:+; it says:}"
  [[ -z $lint ]] || sed 's/^/  /' <<<"$lint"
else
  fail "lintian finds errors (exit code $lint_rc):"$'\n'"$lint"
fi

artifacts="$build/artifacts"
check "the unpacked tableform starts on the demo database and shows its window" \
  bash "$root/tests/package/started_window.sh" "$tree/usr/bin/tableform" \
  "$tree/usr/bin/tableform-demo-db" "$artifacts" "$entry"

if [[ ${CI:-} == true && $(id -u) -eq 0 ]]; then
  # The package's folders that are there before it: those stay when it goes.
  dpkg-deb -c "$deb" | awk '{ print $NF }' | sed -n 's:^\./\(.*\)/$:/\1:p' | while IFS= read -r dir; do
    if [[ -d $dir ]]; then echo "$dir"; fi
  done >"$scratch/folders-before"
  # apt resolves the dependencies, as a person installing the file would have it.
  if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$scratch/apt.log" 2>&1; then
    installed=1
    dpkg -L tableform >"$scratch/listed"
    is_installed() {
      [[ $(dpkg-query -W -f='${Status} ${Version}' tableform) == "install ok installed $version" ]] &&
        [[ $(command -v tableform) == /usr/bin/tableform ]] &&
        [[ $(man -w tableform) == /usr/share/man/man1/tableform.1.gz ]]
    }
    check "installed with apt: dpkg -s says $version, tableform is on PATH, man finds its page" \
      is_installed
    check "tableform from PATH starts on the demo database and shows its window" \
      bash "$root/tests/package/started_window.sh" "$(command -v tableform)" \
      "$(command -v tableform-demo-db)" "$artifacts" /usr/share/applications/tableform.desktop
    DEBIAN_FRONTEND=noninteractive dpkg --purge tableform >"$scratch/purge.log" 2>&1 ||
      cat "$scratch/purge.log" >&2
    installed=0
    # Every file of the package is gone, and every folder that was not there before it.
    nothing_left() {
      [[ -z $(dpkg-query -W -f='${Status}' tableform 2>/dev/null | grep -v not-installed) ]] ||
        { echo "dpkg still knows tableform"; return 1; }
      local path left=()
      while IFS= read -r path; do
        if [[ -d $path ]]; then
          grep -qxF "$path" "$scratch/folders-before" || left+=("$path/")
        elif [[ -e $path || -L $path ]]; then
          left+=("$path")
        fi
      done <"$scratch/listed"
      ((${#left[@]} == 0)) || { printf 'left behind: %s\n' "${left[@]}"; return 1; }
    }
    check "dpkg --purge leaves none of the package's files or folders behind" nothing_left
  else
    fail "apt-get install $deb"$'\n'"$(cat "$scratch/apt.log")"
  fi
else
  skip "installing, starting from PATH and purging: only where CI=true, as root"
fi

echo "package: $passed passed, $failed failed, $skipped skipped"
((failed == 0))

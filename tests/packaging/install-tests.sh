#!/usr/bin/env bash
# The packages as a machine gets them: made with cpack, installed with dpkg,
# the installed unit verified, TEST run against the installed files, and
# everything purged again. As root only (exit 77, skipped, otherwise), and
# not where the packages are installed already.
#
#   install-tests.sh BUILD TEST
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD TEST" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the packages are installed as root only"
  exit 77
fi
# The packages are the machine's: two runs at once (two build folders, or a
# suite run twice) take their turns instead of purging under each other.
exec 9>/run/lock/vrn-packaging-test.lock
flock 9
for package in vrn-appserver vrn-pos; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "installed"; then
    echo "skipped: $package is installed on this machine"
    exit 77
  fi
done
build=$(cd "$1" && pwd)
test=$2
out=$(mktemp -d)
cleanup() {
  dpkg --purge vrn-pos vrn-appserver >/dev/null || echo "cannot purge the packages" >&2
  rm -rf "$out"
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$out/packages" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  rm -rf "$out"
  exit 1
fi
trap cleanup EXIT
dpkg -i "$out"/packages/vrn-appserver_*.deb "$out"/packages/vrn-pos_*.deb

report=$(systemd-analyze verify /lib/systemd/system/vrn-appserver.service 2>&1) || { echo "$report"; exit 1; }
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi

VRN_BIN_DIR=/usr/bin QT_QPA_PLATFORM=offscreen "$test"

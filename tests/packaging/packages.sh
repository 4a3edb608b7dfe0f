#!/usr/bin/env bash
# The Debian packages of the build: cpack makes them, lintian finds no error
# in them, and the server's systemd unit passes systemd-analyze verify (with
# the program at its place in the unpacked package) with an exposure of at
# most 2.0 in systemd-analyze security.
#
#   packages.sh BUILD
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 BUILD" >&2; exit 2; }
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -B "$out/packages" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  exit 1
fi
debs=("$out"/packages/vrn-appserver_*.deb "$out"/packages/vrn-pos_*.deb)
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || { echo "cpack made no ${deb##*/}" >&2; exit 1; }
done

echo "== lintian"
lintian --fail-on error "${debs[@]}" 2>&1 | grep -v '^running with root privileges' || [ "${PIPESTATUS[0]}" -eq 0 ]

echo "== systemd-analyze verify"
dpkg-deb -x "$out"/packages/vrn-appserver_*.deb "$out/root"
unit=$out/vrn-appserver.service
sed "s|/usr/bin/vrn-appserver|$out/root/usr/bin/vrn-appserver|" "$out/root/lib/systemd/system/vrn-appserver.service" >"$unit"
report=$(systemd-analyze verify "$unit" 2>&1) || { echo "$report"; exit 1; }
if [ -n "$report" ]; then
  echo "$report"
  exit 1
fi

echo "== systemd-analyze security"
systemd-analyze security --offline=true --no-pager --threshold=20 "$unit" | tail -n 1

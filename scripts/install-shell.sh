#!/usr/bin/env bash
# install-shell.sh DRIVE_C [BUILD]
# Installs the shell as a shop has it under DRIVE_C: DRIVE_C/VRN_POS/ with
# VRN_POS.exe, the shell's own libraries and the trusted keys VRN_POS.keys,
# and DRIVE_C/VRN_POS/Lib/ with Common.dll. BUILD (default build/, or
# $VRN_BUILD_DIR) is configured when new and brought up to date first.
# Settings files, Update.ini and fetched files already under DRIVE_C stay.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ -z "$1" ]; then
  echo "usage: $0 DRIVE_C [BUILD]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
drive_c=$1
build=${2:-${VRN_BUILD_DIR:-$top/build}}

if [ ! -f "$build/CMakeCache.txt" ]; then
  bash "$top/scripts/install-deps.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target vrn_shell
cmake --install "$build" --prefix "$drive_c" --component shell >/dev/null

if [ ! -s "$drive_c/VRN_POS/VRN_POS.keys" ]; then
  echo "$0: no trusted keys in $drive_c/VRN_POS/VRN_POS.keys: the shell refuses every signed download" >&2
fi

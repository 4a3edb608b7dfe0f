#!/usr/bin/env bash
# Sets up and builds, starts the reference application server with its demo
# data on loopback, installs the shell into its drive C, runs the installed
# shell against the server and stops the server when the shell ends.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VRN_BUILD_DIR:-$top/build}
port=${VRN_PORT:-23591}
data=${VRN_DEMO_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/VRN/appserver}

bash "$top/scripts/build.sh"
mkdir -p "$data"

# Point a new installation at the local server; an existing Config.ini is
# left as the user keeps it.
drive_c=${VRN_DRIVE_C:-${XDG_DATA_HOME:-$HOME/.local/share}/VRN/drive_c}
config="$drive_c/VRN_POS/Config.ini"
if [ ! -f "$config" ]; then
  mkdir -p "$(dirname "$config")"
  # Notices are checked every 15 seconds rather than every ten minutes, so
  # that one written with vrn-appserver --notify is seen to arrive.
  printf '[Connect]\nHost=127.0.0.1\nPort=%s\n\n[Set]\nChkMsgInterval=15000\n' "$port" > "$config"
fi
# The shell runs as a shop has it, so that an executable that a sign-in
# stages in the library folder can hand over to it; the library folder gets
# this build's Common.dll each time.
bash "$top/scripts/install-shell.sh" "$drive_c" "$build"
install -m 0755 "$build/bin/Common.dll" "$drive_c/VRN_POS/Lib/Common.dll"
# The server's file store (DOWNURL "pos/") gets the demo store: Common.dll,
# the business modules, the executable and the run-time packages, each with
# the signature that the build made with its demo key, and the download list
# that the update at sign-in follows.
mkdir -p "$data/files"
cp -R "$build/demo-store/." "$data/files/"

"$build/bin/vrn-appserver" --port "$port" --data "$data" &
server=$!
trap 'kill -TERM "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT

# Wait until the server listens before the shell tries to sign in.
for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then echo "vrn-appserver did not start" >&2; exit 1; fi
  sleep 0.1
done

status=0
VRN_DRIVE_C="$drive_c" "$drive_c/VRN_POS/VRN_POS.exe" "$@" || status=$?
# A sign-in that brought a new executable hands over to it: the server
# stays up while any shell of this drive C runs.
while pgrep -f -- "$drive_c/VRN_POS/" >/dev/null; do sleep 1; done
exit "$status"

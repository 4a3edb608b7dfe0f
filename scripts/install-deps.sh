#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Runs as root (or through sudo); installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6svg6
  libgl-dev libxkbcommon-dev
  qt6-tools-dev libqt6opengl6-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev
  libboost-dev libcurl4-openssl-dev libsqlite3-dev
  clang libclang-rt-14-dev
  postgresql
  libxlsxwriter-dev python3-openpyxl
  libsimdjson-dev
  poppler-utils
  libbenchmark-dev
  fonts-nanum fonts-nanum-coding fonts-liberation2 fonts-dejavu-core
  xvfb xauth procps
  lintian systemd
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

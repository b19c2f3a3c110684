#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Idempotent: packages already present are skipped, and apt is not touched when nothing is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libluajit-5.1-dev liblua5.1-0-dev lua-lpeg-dev lua-socket
  libprotobuf-dev protobuf-compiler
  nlohmann-json3-dev
  libcurl4-openssl-dev
  libasio-dev
  libzip-dev
  libssl-dev
  libsqlite3-dev
  libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nginx-light
  python3 python3-protobuf python3-cryptography
  zip unzip openssl coreutils curl
  strace
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

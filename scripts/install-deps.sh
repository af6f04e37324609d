#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the tool;
# with --demo also what the demo needs to show its windows without a desktop
# (a virtual display, Qt's display plugins and a font).
# Packages already present are skipped, so a second run does nothing.
set -euo pipefail

packages=(
  cmake g++ pkg-config
  qt6-base-dev libqt6sql6-sqlite
  libsqlite3-dev libfreexl-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
if [[ "${1:-}" == --demo ]]; then
  packages+=(xvfb xauth qt6-qpa-plugins fonts-dejavu-core)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages the build needs, or says how when not run as root.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-dev pkg-config libgtest-dev libgmock-dev
          libpappl-dev libcups2-dev libjpeg-dev zlib1g-dev cups-ipp-utils chromium
          libbenchmark-dev libpng-dev libcairo2-dev unifont dpkg-dev scdoc libutf8proc-dev
          libfreetype-dev rime-data-pinyin-simp xfonts-utils xfonts-wqy fonts-wqy-zenhei fonts-arphic-uming strace netpbm
          vim-runtime ghostscript libavahi-client-dev libpam0g-dev fonts-dejavu-core libunibreak-dev cups cups-filters
          libicu-dev curl "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "missing packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config git ca-certificates \
  libboost-json1.81-dev libsimdjson-dev zlib1g-dev libisal-dev \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  clang libclang-rt-14-dev clang-format clang-tidy \
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-translations-l10n libgl-dev \
  jq hyperfine time gzip tar python3 \
  fonts-wqy-microhei \
  python3-fonttools fonts-comic-neue fonts-inconsolata fonts-material-design-icons-iconfont \
  dpkg-dev file librsvg2-bin lintian desktop-file-utils appstream >/dev/null

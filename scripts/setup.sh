#!/usr/bin/env bash
# Installs what Zelvan needs on Debian 12 (only what is missing) and builds it.
# Safe to run again: it installs nothing and rebuilds only what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libgl-dev libgsf-1-dev mdbtools-dev libzip-dev libxlsxwriter-dev
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth sqlite3 python3-xlrd python3-openpyxl python3-odf mdbtools poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ZELVAN_BUILD_DIR: the build folder (build); ZELVAN_CMAKE_OPTIONS: options
# of its configuration (scripts/test.sh --sanitize gives -DZELVAN_SANITIZE=ON).
BUILD_DIR=${ZELVAN_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ] || [ -n "${ZELVAN_CMAKE_OPTIONS:-}" ]; then
  # shellcheck disable=SC2086 # the options are words of their own
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZELVAN_CMAKE_OPTIONS:-} >/dev/null
fi
# ZELVAN_BUILD_TARGETS, when set, builds only those targets.
cmake --build "$BUILD_DIR" -j"$(nproc)" ${ZELVAN_BUILD_TARGETS:+--target $ZELVAN_BUILD_TARGETS}

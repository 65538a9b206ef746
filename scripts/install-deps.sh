#!/usr/bin/env bash
# The one list of Debian packages the reader, its tools, the local store and the tests need.
# Used by ./run.sh and ./test.sh; safe to run again (apt-get skips what is installed).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6openglwidgets6 qt6-webengine-dev
  qt6-webengine-dev-tools qt6-svg-dev qt6-image-formats-plugins qt6-l10n-tools
  libsqlite3-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libharfbuzz-dev
  libfreetype-dev mupdf-tools
  libzip-dev libpugixml-dev libpng-dev libjpeg-dev zlib1g-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  fonts-thai-tlwg fonts-thai-tlwg-web fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev libxtst-dev
  xvfb xauth x11-utils xdotool sqlite3 curl clang-format python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

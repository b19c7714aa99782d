#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, if missing.
# Usage: deps.sh [build|test|demo|demo-headless|fuzz|format|screenshots]   (as root, or as a user with sudo)
set -euo pipefail
what=${1:-build}
# qt6-charts-dev's CMake files need the OpenGL module's, which it does not pull in.
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-multimedia-dev qt6-charts-dev libqt6opengl6-dev libbotan-2-dev
      libsndfile1-dev libgsf-1-dev libxlsxwriter-dev qt6-qpa-plugins fonts-dejavu-core
      qt6-translations-l10n)
case "$what" in
  fuzz) pkgs+=(clang libclang-rt-14-dev libfuzzer-14-dev) ;;
  format) pkgs+=(clang-format git) ;;
  demo) pkgs+=(xvfb xauth) ;;
  # Without a desktop: a window manager on the virtual display, a VNC server and screenshots.
  demo-headless) pkgs+=(xvfb xauth openbox x11vnc imagemagick) ;;
  # The off-line road is checked against a model in Python, in a time zone with summer time.
  # The player's tests play through a PulseAudio daemon with a null sink. The window
  # titles are read from a real window on a virtual X display. Exported workbooks and
  # documents are read back with xlrd and headless LibreOffice. The package test builds
  # the .deb (dpkg-shlibdeps) and validates its desktop entry and metainfo. The
  # accessibility walk reads a real window over AT-SPI, as a screen reader does.
  test) pkgs+=(python3 tzdata pulseaudio pulseaudio-utils xvfb xauth x11-utils python3-xlrd
               libreoffice-calc-nogui libreoffice-writer-nogui dpkg-dev desktop-file-utils appstream
               openbox dbus dbus-bin at-spi2-core python3-pyatspi) ;;
  # The screenshots of the README: a real window driven over AT-SPI and xdotool, pictures made small.
  screenshots) pkgs+=(xvfb xauth x11-utils openbox xdotool imagemagick pngquant dbus dbus-bin at-spi2-core python3-pyatspi) ;;
esac
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "deps.sh: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=sudo
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks what it holds (programs,
# desktop entry, icons, metainfo, computed dependencies), unpacks it into a temporary
# root and runs the packaged drevan-cli there: its help, a phone book, and the call list
# of a small recorder folder found the three ways an installed client finds it (given
# folders, the per-user settings file, the machine-wide registry stand-in in /etc).
# Usage: test_package.sh BUILD_DIR DEMO_DATA_PROGRAM
set -euo pipefail
build=$(cd "$1" && pwd)
demo_data=$2

# Every tool the checks use must be there: a missing one fails the test, never skips a check.
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli unshare; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (bash scripts/deps.sh test installs it)"; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/drevan-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$tmp"/out/drevan-lister_*.deb)
echo "package: $(basename "$deb")"
root=$tmp/root
dpkg-deb -x "$deb" "$root"

echo "== contents"
for program in drevan-lister drevan-cli drevan-recorder-sim; do
  check "/usr/bin/$program is an executable" test -x "$root/usr/bin/$program"
done
desktop=$root/usr/share/applications/hu.zemko.DrevanLister.desktop
metainfo=$root/usr/share/metainfo/hu.zemko.DrevanLister.metainfo.xml
check "desktop entry installed" test -f "$desktop"
check "metainfo installed" test -f "$metainfo"
check "scalable icon installed" test -f "$root/usr/share/icons/hicolor/scalable/apps/drevan-lister.svg"
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/drevan-lister.png
  # The PNG header holds the width and height as big-endian words at bytes 16 and 20.
  check "${size}x${size} icon is a ${size}x${size} PNG" \
    test "$(od -An -tx1 -j16 -N8 "$png" 2>/dev/null | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")"
done
check "desktop entry names the icon and the program" \
  grep -qx 'Icon=drevan-lister' "$desktop"
check "desktop entry starts /usr/bin's program" grep -qx 'Exec=drevan-lister' "$desktop"
check "desktop-file-validate accepts the entry" desktop-file-validate "$desktop"
check "appstreamcli validates the metainfo" appstreamcli validate --no-net --explain "$metainfo"
check "registry stand-in example shipped" test -f "$root/usr/share/doc/drevan-lister/examples/registry.ini"
check "nothing is shipped in /etc (an installation key would switch every user's folders)" test ! -e "$root/etc"

echo "== dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6widgets6 libqt6network6 libqt6multimedia6 libbotan-2 libsndfile1; do
  check "Depends names $lib" grep -q "$lib" <<<"$depends"
done

echo "== the packaged drevan-cli"
cli=$root/usr/bin/drevan-cli
check "drevan-cli --help lists its commands" bash -c "'$cli' --help | grep -q '^  calls '"

data=$tmp/data
"$demo_data" --out "$data" --calls 12 --days 3 --today 2026-03-10 --wav-mode empty --book "$data/Tbook.bin" >/dev/null
"$cli" book "$data/Tbook.bin" >"$tmp/book.txt"
check "drevan-cli book prints the header and rows" \
  bash -c "head -n 1 '$tmp/book.txt' | grep -q 'Telefonszám' && [ \$(wc -l <'$tmp/book.txt') -ge 2 ]"

home=$tmp/home
mkdir -p "$home/config" "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
unset DREVAN_REGISTRY_USER
empty_registry=$tmp/empty-registry.ini
: >"$empty_registry"

DREVAN_REGISTRY_MACHINE=$empty_registry "$cli" calls --master "$data/master" --slave "$data/slave" --today 2026-03-10 \
  >"$tmp/given.txt" 2>"$tmp/given.err"
check "drevan-cli calls lists the 12 calls of the given folders" test "$(($(wc -l <"$tmp/given.txt") - 1))" -eq 12

# The per-user settings file where the README puts it: the client's own file, written by
# `profile` exactly as the client writes it at close.
"$cli" profile --settings "$XDG_CONFIG_HOME/ZEMKO/drevan-lister.ini" --master "$data/master" --slave "$data/slave"
DREVAN_REGISTRY_MACHINE=$empty_registry "$cli" calls --today 2026-03-10 >"$tmp/settings.txt" 2>"$tmp/settings.err"
check "drevan-cli calls finds the folders in ~/.config/ZEMKO/drevan-lister.ini" cmp -s "$tmp/given.txt" "$tmp/settings.txt"
rm "$XDG_CONFIG_HOME/ZEMKO/drevan-lister.ini"

# The machine-wide registry stand-in, first through the variable, then at its default
# place /etc/ZEMKO/registry.ini, laid over /etc in a private mount namespace.
registry=$tmp/etc-overlay/ZEMKO/registry.ini
mkdir -p "$(dirname "$registry")"
printf '[\\Software\\DrevanMaster]\nSysPath=%s\nProgram=%s\nPathMaster=%s\nPathSlave=%s\n' \
  "$data" "$data" "$data/master" "$data/slave" >"$registry"
DREVAN_REGISTRY_MACHINE=$registry "$cli" calls --today 2026-03-10 >"$tmp/registry.txt" 2>"$tmp/registry.err"
check "drevan-cli calls finds the installation in \$DREVAN_REGISTRY_MACHINE" cmp -s "$tmp/given.txt" "$tmp/registry.txt"
# Root gets a mount namespace of its own; anyone else gets one inside a user namespace.
as_root=(-m)
[ "$(id -u)" -eq 0 ] || as_root=(-r -m)
unshare "${as_root[@]}" bash -c "mount -t overlay overlay -o lowerdir='$tmp/etc-overlay':/etc /etc &&
  env -u DREVAN_REGISTRY_MACHINE '$cli' calls --today 2026-03-10" >"$tmp/etc.txt" 2>"$tmp/etc.err" || cat "$tmp/etc.err"
check "drevan-cli calls finds the installation in /etc/ZEMKO/registry.ini" cmp -s "$tmp/given.txt" "$tmp/etc.txt"

echo "== the packaged client and simulator start"
check "every library of the packaged programs is found" \
  bash -c "! ldd '$root/usr/bin/drevan-lister' '$root/usr/bin/drevan-recorder-sim' '$cli' | grep -q 'not found'"
check "drevan-recorder-sim --help" bash -c "'$root/usr/bin/drevan-recorder-sim' --help | grep -q -- '--live'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all package checks passed"

#!/usr/bin/env bash
# Builds the Debian package of the build folder $1, checks it with lintian, unpacks it into a temporary root, makes
# that root read-only and runs the installed-program test $2 on it under a virtual display.
set -euo pipefail
build=$1
test_exe=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

if ! (cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log"
    exit 1
fi
deb=$(ls "$work"/package/*.deb)
dpkg-deb --field "$deb" Package Version Depends
# The program loads SQLCipher itself rather than linking it: the package must still name it.
if ! dpkg-deb --field "$deb" Depends | grep -q "libsqlcipher0"; then
    echo "the package does not depend on SQLCipher" >&2
    exit 1
fi
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb"
else
    echo "lintian is not installed: the package is not checked" >&2
fi

dpkg -x "$deb" "$work/root"
# The score trend's chart module lies beside the program with every library it needs; the program itself does not
# load Qt Charts at its start.
folder="$work/root/usr/lib/velloran"
if [ ! -f "$folder/modules/libvelloran_trendchart.so" ]; then
    echo "the chart module is not in the package" >&2
    exit 1
fi
if ldd "$folder/modules/libvelloran_trendchart.so" | grep -q "not found"; then
    ldd "$folder/modules/libvelloran_trendchart.so" >&2
    exit 1
fi
if objdump -p "$folder/velloran" | grep NEEDED | grep -q Charts; then
    echo "the program links Qt Charts" >&2
    exit 1
fi
if objdump -p "$folder/velloran" | grep NEEDED | grep -q -e sqlcipher -e libcrypto; then
    echo "the program links SQLCipher or OpenSSL instead of loading them" >&2
    exit 1
fi
chmod -R a-w "$work/root"
export VELLORAN_INSTALL_ROOT="$work/root"
if command -v xvfb-run >/dev/null; then
    env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" "$test_exe"
else
    QT_QPA_PLATFORM=offscreen "$test_exe"
fi

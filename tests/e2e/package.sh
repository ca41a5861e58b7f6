#!/usr/bin/env bash
# The Debian package: built with CPack, unpacked into a scratch root, and the installed
# programs run from there.
source "$(dirname "$0")/lib.sh"

(cd "$WORK" && cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || fail "cpack: $(cat "$WORK/cpack.log")"
deb=$(ls "$WORK"/pkg/viewer_*.deb)
dpkg -x "$deb" "$WORK/root"
for f in usr/bin/viewer usr/bin/viewer-pack usr/share/man/man1/viewer.1 usr/share/man/man1/viewer-pack.1; do
  [[ -e $WORK/root/$f ]] || fail "the package has no $f"
done
expect_match "$("$WORK/root/usr/bin/viewer" --version)" "viewer 0.1.0" "the installed viewer's version"
expect_eq "$("$WORK/root/usr/bin/viewer" --export txt | sed -n 1p | tr -s ' ')" " A tour of the viewer" "the installed viewer's export"
man -l "$WORK/root/usr/share/man/man1/viewer.1" 2>/dev/null | grep -q "allow-commands" || \
  grep -q "allow" "$WORK/root/usr/share/man/man1/viewer.1" || fail "the man page"
expect_match "$(dpkg-deb -f "$deb" Depends)" "libtinfo6" "the package's dependencies"
pass

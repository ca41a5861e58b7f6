#!/usr/bin/env bash
# The DOS test driver itself, on a probe program: keys with their delays, peeks, the Escs after
# the script, the exit code, what the program prints, a refused video mode and a program that
# never ends, which must be stopped without holding up the cases after it.
set -euo pipefail

BUILD=$(cd "${BUILD:?set BUILD to the build directory}" && pwd)
BIN=${DOS_TEST_BIN:-$BUILD/tests/dos}
CASE_SECONDS=4
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source "$(dirname "$0")/dosbox.sh"
command -v dosbox >/dev/null || { echo "dosbox is not installed (scripts/bootstrap installs it)" >&2; exit 1; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cp "$BIN/testdriver_probe.com" "$WORK/P1.COM"
cp "$BIN/testdriver_probe.com" "$WORK/P2.COM"
cp "$BIN/testdriver_probe.com" "$WORK/P3.COM"
cp "$BIN/testdriver_hang.com" "$WORK/H1.COM"
"$BIN/dos_side" keys "$WORK/P1.KEY" 3 "a +5 b c +3 d"
"$BIN/dos_side" keys "$WORK/H1.KEY" 3 "x y"
"$BIN/dos_side" keys "$WORK/P2.KEY" 13 "z"
"$BIN/dos_side" keys "$WORK/P3.KEY" 3 "+2 q"
run_batch "$WORK/batch" svga_s3 P1 H1 P2 P3

show() { "$BIN/dos_side" show "$WORK/$1.REC"; }
# Each key comes its delay after the one before was taken; a record at every read, then the end.
got=$(show P1 | grep '^after' | sed 's/, cursor.*: the program/:/')
want="after 0 keys, tick 0, mode 03: waits for a key
after 1 keys, tick 5, mode 03: waits for a key
after 2 keys, tick 5, mode 03: waits for a key
after 3 keys, tick 8, mode 03: waits for a key
after 4 keys, tick 8, mode 03: waits for a key
after 5 keys, tick 8, mode 03: ended with exit code 4"
[[ $got == "$want" ]] || fail "probe records:"$'\n'"$got"$'\n'"wanted:"$'\n'"$want"
show P1 | grep '^printed: "probe", dropped 0, idle calls 3$' >/dev/null || fail "the printed text: $(show P1 | tail -1)"
# The screen as the program left it: the four keys down column 0, the Esc after the script.
show P1 | tail -27 | sed -n 3,6p | cut -c5 | tr -d '\n' | grep -x abcd >/dev/null || fail "the last screen: $(show P1 | tail -27)"
# The program that never ends: its records are lost, the case is marked, the next ones run.
[[ -e $WORK/H1.HUNG && ! -e $WORK/H1.REC ]] || fail "the endless program was not marked"
[[ -e $WORK/P1.HUNG || -e $WORK/P2.HUNG || -e $WORK/P3.HUNG ]] && fail "a case that ends was marked"
show P2 | grep '^after 2 keys, tick 0, mode 13, .*ended with exit code 1$' >/dev/null || fail "mode 13: $(show P2 | grep '^after')"
show P3 | grep '^after 0 keys, tick 2, ' >/dev/null || fail "a delayed first key: $(show P3 | grep '^after')"
echo "the DOS test driver: ok"

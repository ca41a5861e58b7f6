#!/usr/bin/env bash
# The command lines of viewer and viewer-pack: errors a user can cause, each one clear line
# with its status, and the self-displaying native program.
source "$(dirname "$0")/lib.sh"

# expect_fail STATUS MESSAGE COMMAND...: the command fails with STATUS and one line holding MESSAGE.
expect_fail() {
  local status=$1 message=$2
  shift 2
  local out rc=0
  out=$("$@" 2>&1 </dev/null) || rc=$?
  expect_eq "$rc" "$status" "status of $*"
  expect_eq "$(printf '%s\n' "$out" | wc -l)" "1" "one line from $*"
  expect_match "$out" "$message" "message of $*"
}

printf 'one\ntwo\n' >"$WORK/notes.txt"
printf 'a\rb\n' >"$WORK/cr.txt"
head -c 70000 /dev/zero | tr '\0' 'x' >"$WORK/big.txt"

expect_fail 2 "unknown option --bogus" "$BUILD/viewer" --bogus
expect_fail 2 "more than one file" "$BUILD/viewer" a b
expect_fail 1 "$WORK/missing.exe: cannot open" "$BUILD/viewer" "$WORK/missing.exe"
printf 'MZ not an image\n' >"$WORK/mz.txt"
expect_fail 1 "$WORK/mz.txt: file of 16 bytes is too short" "$BUILD/viewer" "$WORK/mz.txt"
expect_fail 2 "no input file" "$BUILD/viewer-pack"
expect_fail 2 "title of 81 bytes" "$BUILD/viewer-pack" --title "$(printf 'x%.0s' $(seq 81))" "$WORK/notes.txt"
expect_fail 1 "line 1 holds a CR" "$BUILD/viewer-pack" -o "$WORK/x.exe" "$WORK/cr.txt"
expect_fail 1 "over the limit of 59544" "$BUILD/viewer-pack" -o "$WORK/x.exe" "$WORK/big.txt"
[[ ! -e $WORK/x.exe ]] || fail "a refused input left an output file"
"$BUILD/viewer" --help | grep -q -- "--allow-commands" || fail "--help does not tell of --allow-commands"
"$BUILD/viewer" --version | grep -qE '^viewer [0-9]' || fail "--version"

# The default output name, and the damaged image refused by the viewer.
"$BUILD/viewer-pack" "$WORK/notes.txt"
[[ -s $WORK/notes.exe ]] || fail "viewer-pack INPUT did not write INPUT.exe"
head -c 3000 "$WORK/notes.exe" >"$WORK/short.exe"
expect_fail 1 "$WORK/short.exe: file of 3000 bytes is too short" "$BUILD/viewer" "$WORK/short.exe"

# A self-displaying program shows its own document, with no arguments.
"$BUILD/viewer-pack" --native --title "Native notes" -o "$WORK/notes" "$WORK/notes.txt"
[[ -x $WORK/notes ]] || fail "the native program is not executable"
start 80 25 "$WORK/notes"
wait_for "Native notes"
expect_eq "$(row 1)" "one" "the native program's own document"
keys Escape
expect_eq "$(wait_exit)" "0" "exit status of the native program"

# Run through the dynamic loader, /proc/self/exe is the loader: the program finds its own file all
# the same, and a plain viewer its tour.
loader=$(readelf -l "$BUILD/viewer" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
expect_eq "$("$loader" "$WORK/notes" | head -1)" "one" "the native program through the loader"
"$loader" "$BUILD/viewer" | grep -q "Welcome to the viewer" || fail "the plain viewer through the loader"
# zlib is opened when an export first compresses: the viewer's start maps no libz.
! readelf -d "$BUILD/viewer" | grep -q 'NEEDED.*libz' || fail "the viewer is linked with zlib"

# --viewer takes a viewer program only.
expect_fail 1 "the viewer: /bin/ls: not a viewer program (no viewer mark in it)" \
  "$BUILD/viewer-pack" --native --viewer /bin/ls -o "$WORK/ls-notes" "$WORK/notes.txt"
expect_fail 1 "not a viewer program" "$BUILD/viewer-pack" --native --viewer "$BUILD/viewer-pack" -o "$WORK/x" "$WORK/notes.txt"
[[ ! -e $WORK/ls-notes && ! -e $WORK/x ]] || fail "a refused viewer left an output file"

# A native program whose trailer does not match its file is refused, not shown as the tour.
cp "$WORK/notes" "$WORK/broken"
printf '\xff' | dd of="$WORK/broken" bs=1 seek=$(($(stat -c %s "$WORK/broken") - 8)) conv=notrunc status=none
expect_fail 1 "the trailer of the appended document does not match the file" "$WORK/broken"
expect_fail 2 "an empty file name" "$BUILD/viewer" ""
"$BUILD/viewer" --help | grep -q "q quits" || fail "--help does not list the Linux keys"

# Packed again with the native program as the viewer, it carries the new document only.
printf 'three\n' >"$WORK/other.txt"
"$BUILD/viewer-pack" --native --viewer "$WORK/notes" -o "$WORK/other" "$WORK/other.txt"
start 80 25 "$WORK/other"
wait_for "three"
keys Escape
wait_exit >/dev/null
# For authors: UTF-8 input, tabs, and the markup checker.
printf 'caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\n\tx\n' >"$WORK/utf8.txt"
"$BUILD/viewer-pack" --utf8 --tabs 4 -o "$WORK/utf8.exe" "$WORK/utf8.txt"
expect_eq "$("$BUILD/viewer" --extract "$WORK/utf8.exe" | od -An -tx1 | tr -d ' \n')" "6361668220c9cdbb0d0a20202020780d0a" "UTF-8 packed as code page 437, tabs expanded"
expect_eq "$("$BUILD/viewer" --extract --utf8 "$WORK/utf8.exe" | tr -d '\r' | head -1)" "café ╔═╗" "--extract --utf8"
printf 'price \xe2\x82\xac5\n' >"$WORK/euro.txt"
expect_fail 1 "$WORK/euro.txt:1:7: U+20AC € has no code page 437 form" "$BUILD/viewer-pack" --utf8 -o "$WORK/e.exe" "$WORK/euro.txt"
"$BUILD/viewer-pack" --translit -q -o "$WORK/e.exe" "$WORK/euro.txt" || fail "--translit refused"
expect_eq "$("$BUILD/viewer" "$WORK/e.exe")" "price EUR5" "--translit's stand-in"
printf 'intro\n~/u here\n' >"$WORK/faulty.txt"
rc=0
report=$("$BUILD/viewer-pack" --check "$WORK/faulty.txt") || rc=$?
expect_eq "$rc" "1" "--check finds a fault"
expect_match "$report" "$WORK/faulty.txt:2:1: selector 'u' has no meaning" "--check message"
[[ ! -e $WORK/faulty.exe ]] || fail "--check wrote an image"
# Packing tells the same on standard error, and exits 0; -q keeps it quiet.
rc=0
warned=$("$BUILD/viewer-pack" -o "$WORK/faulty.exe" "$WORK/faulty.txt" 2>&1) || rc=$?
expect_eq "$rc:$warned" "0:$report" "packing reports what --check finds"
expect_eq "$("$BUILD/viewer-pack" -q -o "$WORK/faulty.exe" "$WORK/faulty.txt" 2>&1)" "" "-q"
"$BUILD/viewer-pack" --check "$(dirname "$0")/../../docs/tour.txt" || fail "--check is not silent on the tour"

# --extract is what T writes.
start 80 25 "$BUILD/viewer" "$WORK/notes.exe"
wait_for "Row=0001"
keys t
wait_for "ENTER:"
keys -l "$WORK/written.txt"
keys Enter
wait_for "Row=0001"
keys Escape
wait_exit >/dev/null
"$BUILD/viewer" --extract -o "$WORK/extracted.txt" "$WORK/notes.exe"
cmp "$WORK/written.txt" "$WORK/extracted.txt" || fail "--extract differs from what T writes"
expect_eq "$("$BUILD/viewer" --export txt --keys "PgDn" "$WORK/notes.exe" | sed -n 2p)" "one" "--export txt"
expect_fail 2 '"Bogus" names no key; the keys are Esc (Escape), Enter' "$BUILD/viewer" --export txt --keys "PgDn Bogus" "$WORK/notes.exe"
pass

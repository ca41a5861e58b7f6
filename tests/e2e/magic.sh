#!/usr/bin/env bash
# The file(1) magic the package installs: it names the title of every document image and every
# native program that carries one, and no other DOS executable, program or text.
source "$(dirname "$0")/lib.sh"
command -v file >/dev/null || { echo "SKIP: no file(1) on this machine"; exit 77; }
magic="$(dirname "$0")/../../packaging/viewer.magic"

printf 'A note\r\n~#1 with an anchor\r\n' >"$WORK/note.txt"
"$BUILD/viewer-pack" -q --title "Notes on the 1992 season" -o "$WORK/note.exe" "$WORK/note.txt"
"$BUILD/viewer-pack" -q --title "" -o "$WORK/untitled.exe" "$WORK/note.txt"
"$BUILD/viewer-pack" -q --title "$(printf 'W%.0s' {1..80})" -o "$WORK/wide.exe" "$WORK/note.txt"
"$BUILD/viewer-pack" -q --native --title "The native one" -o "$WORK/native" "$WORK/note.txt"
# Another DOS program of the same header size and segments, without the document's messages.
{ printf 'MZ\x00\x01\x10\x00\x00\x00\x04\x00\x00\x10\xff\xff\xf0\xff\xfe\xff\x00\x00\x00\x01\xf0\xff\x40\x00'
  head -c 8192 /dev/zero | tr '\0' '\220'; } >"$WORK/other.exe"
# An image cut short keeps its header: file still names it (viewer --info says what is wrong).
head -c 4200 "$WORK/note.exe" >"$WORK/cut.exe"
# A trailer that points at no image.
{ cat "$BUILD/viewer-pack"; printf 'VIEWDOC1\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00'; } >"$WORK/badtrailer"

# file(1) reads a file's first MiB only (its bytes limit), and a native program's trailer is at its
# end: a program built with the sanitizers (some 25 MB) is read with the limit raised, as
# viewer(1) tells users of larger programs to.
bytes=()
(($(stat -c %s "$WORK/native") > 1048576)) && bytes=(-P "bytes=$(stat -c %s "$WORK/native")")
described() { file -b "${bytes[@]}" -m "$magic" "$1"; }
expect_eq "$(described "$WORK/note.exe")" 'self-displaying text document, DOS executable, "Notes on the 1992 season"' "an image"
expect_eq "$(described "$WORK/untitled.exe")" 'self-displaying text document, DOS executable, untitled' "an image without a title"
expect_eq "$(described "$WORK/wide.exe")" "self-displaying text document, DOS executable, \"$(printf 'W%.0s' {1..80})\"" "an image with a title of 80 bytes"
expect_match "$(described "$WORK/native")" 'self-displaying text document, native program, "The native one"' "a native program"
expect_eq "$(described "$WORK/cut.exe")" 'self-displaying text document, DOS executable, "Notes on the 1992 season"' "a cut image"
for f in other.exe badtrailer note.txt; do
  [[ $(described "$WORK/$f") != *self-displaying* ]] || fail "$f is named a document: $(described "$WORK/$f")"
done
[[ $(described "$BUILD/viewer") != *self-displaying* ]] || fail "the viewer alone is named a document"

# With the system's magic after it, the document still comes first and the rest stay as they were.
system=$(file --version | sed -n 's/^magic file from //p')
expect_match "$(file -b -m "$magic:$system" "$WORK/note.exe")" 'self-displaying text document, DOS executable' "an image, with the system's magic"
expect_match "$(file -b "${bytes[@]}" -m "$magic:$system" "$WORK/native")" 'self-displaying text document, native program' "a native program, with the system's magic"
expect_match "$(file -b -m "$magic:$system" "$WORK/other.exe")" 'MS-DOS executable' "another DOS program, with the system's magic"
pass

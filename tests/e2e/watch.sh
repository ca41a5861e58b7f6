#!/usr/bin/env bash
# --watch in a real terminal: the text saved the ways editors save it (in place, a new file
# renamed over it, truncated and written in one opening or two), each redrawn at the same
# place; a text that cannot be shown keeps the page and says why on the status row;
# --watch-log holds --check's findings; --source watches the text an image was made from.
source "$(dirname "$0")/lib.sh"

# version PREFIX [EXTRA]: 60 lines "PREFIX N", N from 1, then EXTRA.
version() {
  for i in $(seq 60); do printf '%s %02d\n' "$1" "$i"; done
  printf '%s' "${2:-}"
}

cd "$WORK"
version "line" >doc.txt
start 80 25 "$BUILD/viewer" --watch --watch-log "$WORK/log" doc.txt
wait_row 1 "line 01"
keys PgDn
wait_row 1 "line 24"
keys Right
wait_row 24 "Row=0024,Col=021"
keys Left
wait_row 24 "Row=0024,Col=001"
expect_eq "$(cat log)" "" "the log of a text with no findings"

# In place: the same length, written over without truncating, as dd conv=notrunc does.
version "LINE" | dd of=doc.txt conv=notrunc status=none
wait_row 1 "LINE 24"
# A new file renamed over the old one, as Vim and most editors save.
version "next" "bad ~/u\n" >doc.txt.new
mv doc.txt.new doc.txt
wait_row 1 "next 24"
wait_row 24 "Row=0024,Col=001"
expect_match "$(cat log)" "doc.txt:61:5: selector 'u'" "the log after a save with a fault"
# Truncated and written in one opening, as a shell's > does.
version "more" >doc.txt
wait_row 1 "more 24"
expect_eq "$(cat log)" "" "the log after the fault is mended"
# Truncated, then written in a second opening: the empty text between does not lose the place.
: >doc.txt
wait_row 24 "Row=0001"
version "again" >>doc.txt
wait_row 1 "again 24"
wait_row 24 "Row=0024"

# A text that cannot be shown: the page stays, the status row says why, the keys still work.
printf 'a\0b\n' >doc.txt
wait_row 24 "doc.txt: not a document image, and not text"
expect_match "$(row 1)" "again 24" "the page after a save that cannot be shown"
expect_match "$(cat log)" "not a document image" "the log of a text that cannot be shown"
keys Down
wait_row 1 "again 25"
expect_match "$(row 24)" "doc.txt: not a document image" "the reason after a key"
# The next good save: the new text, the key help back; and a shorter text clamps the place.
version "last" >doc.txt
wait_row 1 "last 25"
wait_row 24 "Esc=Quit"
printf 'only line\n' >doc.txt.new
mv doc.txt.new doc.txt
wait_row 1 "only line"
wait_row 24 "Row=0001"
# Another file of the directory changes: nothing is read, nothing moves.
printf 'x\n' >other.txt
settle
expect_match "$(row 1)" "only line" "the page after another file changed"
keys Escape
expect_eq "$(wait_exit)" "0" "the exit status after the reloads"

# --source: an image shown, the text it was made from watched; the image's title stays.
version "text" >guide.txt
"$BUILD/viewer-pack" --title "The guide" -q -o guide.exe guide.txt
start 80 25 "$BUILD/viewer" --watch --source guide.txt guide.exe
wait_row 1 "text 01"
version "saved" >guide.txt
wait_row 1 "saved 01"
expect_match "$(row 0)" "The guide" "the header after a reload from --source"
keys Escape
expect_eq "$(wait_exit)" "0" "the exit status with --source"

# What the command line refuses, one line each.
for args in "--watch" "--watch -" "--source guide.txt guide.exe" "--watch-log log doc.txt"; do
  # shellcheck disable=SC2086
  out=$("$BUILD/viewer" $args 2>&1 </dev/null || true)
  [[ -n $out && $out != *$'\n'* ]] || fail "viewer $args: expected one line, got '$out'"
done
"$BUILD/viewer" --watch doc.txt 2>"$WORK/err" | cat >/dev/null && fail "--watch with output to a pipe ran"
expect_match "$(cat "$WORK/err")" "standard output is not one" "--watch with output to a pipe"
pass

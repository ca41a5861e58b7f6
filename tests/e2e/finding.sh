#!/usr/bin/env bash
# Find and go to line in a real terminal: the prompts over the status row and the jumps.
source "$(dirname "$0")/lib.sh"

for i in $(seq 1 120); do echo "line $i"; done >"$WORK/doc.txt"
sed -i '77s/.*/here is the Needle we want/' "$WORK/doc.txt"
"$BUILD/viewer-pack" -o "$WORK/doc.exe" "$WORK/doc.txt"

start 80 25 "$BUILD/viewer" "$WORK/doc.exe"
wait_for "line 1"
keys f
wait_for "Enter string:"
expect_eq "$(cursor)" "15,24" "cursor on the search field"
keys -l "needle"
keys Enter
wait_for "Row=0077"
expect_eq "$(row 1)" "here is the Needle we want" "the found line at the top"

keys n
wait_for "Enter line number:"
expect_eq "$(cursor)" "19,24" "cursor on the line number field"
keys -l "100"
keys Enter
wait_for "Row=0100"
expect_eq "$(row 1)" "line 100" "line 100 at the top"

keys f
wait_for "Enter string:  NEEDLE"
keys Escape
wait_for "Row=0100"
keys Escape
expect_eq "$(wait_exit)" "0" "exit status"
pass

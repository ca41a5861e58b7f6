#!/usr/bin/env bash
# The keys a Linux reader tries first, from a real terminal: Space, b, g, G, /, q and Ctrl+C,
# which quits from the page and leaves a prompt as Esc does.
source "$(dirname "$0")/lib.sh"

for i in $(seq 1 200); do printf 'line %03d\n' "$i"; done >"$WORK/doc.txt"
"$BUILD/viewer-pack" --title "Keys" -o "$WORK/doc.exe" "$WORK/doc.txt"

start 80 25 "$BUILD/viewer" "$WORK/doc.exe"
wait_for "line 001"
keys Space
wait_row 24 "Row=0024"
expect_match "$(row 1)" "line 024" "Space pages down"
keys b
wait_row 24 "Row=0001"
keys G
wait_row 24 "Row=0178"
expect_match "$(row 23)" "line 200" "G goes to the end"
keys g
wait_row 24 "Row=0001"
keys /
wait_for "Enter string:"
keys "line 150" Enter
wait_row 24 "Row=0150"
expect_match "$(row 1)" "line 150" "/ finds"
# Ctrl+C in a prompt leaves it as Esc does, and the viewer goes on.
keys /
wait_for "Enter string:"
keys C-c
wait_row 24 "Row=0150"
keys q
expect_eq "$(wait_exit)" "0" "q quits"

start 80 25 "$BUILD/viewer" "$WORK/doc.exe"
wait_for "line 001"
keys C-c
expect_eq "$(wait_exit)" "0" "Ctrl+C quits"
pass

#!/usr/bin/env bash
# Paging, panning, scrolling and the cell writer toggle on a packed document, in a real terminal.
source "$(dirname "$0")/lib.sh"

for i in $(seq 1 200); do printf 'line %03d %s\n' "$i" "$(printf 'abcdefghij%.0s' 1 2 3 4 5)"; done >"$WORK/doc.txt"
"$BUILD/viewer-pack" --title "Navigation" -o "$WORK/doc.exe" "$WORK/doc.txt"

start 80 25 "$BUILD/viewer" "$WORK/doc.exe"
wait_for "line 001"
keys PageDown
wait_for "line 024"
expect_match "$(row 1)" "line 024" "PgDn"
expect_match "$(row 24)" "Row=0024,Col=001" "status after PgDn"
keys End
wait_for "line 200"
expect_match "$(row 1)" "line 178" "End"
keys Right
wait_for "Col=021"
[[ $(row 1) == bcdefghijabcdefghij* ]] || fail "Right pans 20 bytes: row 1 is '$(row 1)'"
expect_match "$(row 24)" "Row=0178,Col=021" "status after Right"
keys Home Down
wait_for "Row=0002"
expect_match "$(row 1)" "line 002" "Down"
expect_match "$(row 23)" "line 024" "Down draws the new bottom line"
expect_eq "$(cursor)" "79,24" "cursor in BIOS mode"
keys s PageDown
wait_for "Row=0025"
expect_match "$(row 1)" "line 025" "PgDn after the toggle"
expect_eq "$(cursor)" "0,23" "cursor in direct mode"
keys Escape
expect_eq "$(wait_exit)" "0" "exit status"
pass

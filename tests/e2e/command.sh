#!/usr/bin/env bash
# A document's command in a real terminal: the interpreter runs with the terminal, the key
# prompt follows where its output left the cursor, and the viewer then comes back home.
source "$(dirname "$0")/lib.sh"

printf '%s\n' "Top of the document ~/X{echo the command ran; echo written > $WORK/out}" "second line" >"$WORK/doc.txt"
"$BUILD/viewer-pack" -o "$WORK/doc.exe" "$WORK/doc.txt"

# Without --allow-commands a document from a file runs nothing.
start 80 25 "$BUILD/viewer" "$WORK/doc.exe"
wait_for "Top of the document"
expect_match "$(row 2)" "second line" "drawing went on"
[[ ! -e $WORK/out ]] || fail "the command ran without --allow-commands"
keys Escape
wait_exit >/dev/null

start 80 25 "$BUILD/viewer" --allow-commands "$WORK/doc.exe"
wait_for "Press any key to continue......."
expect_eq "$(row 0)" "the command ran" "the command's output at the top left"
expect_eq "$(row 2)" "Press any key to continue......." "the prompt after the output and its CR LF"
expect_eq "$(cat "$WORK/out")" "written" "the command's file"
keys x
wait_for "Top of the document"
expect_match "$(row 24)" "Row=0001" "home again"
expect_match "$(row 1)" "Top of the document" "the top page, drawn whole"
expect_match "$(row 2)" "second line" "the top page, drawn whole"
expect_eq "$(grep -c written "$WORK/out")" "1" "the command ran once"
keys Escape
expect_eq "$(wait_exit)" "0" "exit status"
pass

#!/usr/bin/env bash
# A document that sets its header and footer, waits for a key and then scrolls itself.
source "$(dirname "$0")/lib.sh"

{
  echo "~/H{Directive demo}~/F{Press any key to start the show}Welcome ~/Wto the show~/S"
  for i in $(seq 1 80); do echo "slide line $i"; done
} >"$WORK/doc.txt"
"$BUILD/viewer-pack" -o "$WORK/doc.exe" "$WORK/doc.txt"

start 80 25 "$BUILD/viewer" "$WORK/doc.exe"
wait_for "Press any key to start the show"
expect_eq "$(row 0)" "Directive demo" "the new header, at once"
expect_eq "$(row 24)" "Press any key to start the show                                Row=0000,Col=000" "the new footer, before the first status refresh"
expect_eq "$(row 1)" "Welcome" "the page waits in the middle of its first line"
keys x
wait_for "Welcome to the show"
wait_for "slide line 24"   # scrolling by itself, one line at a time
expect_match "$(row 0)" "Directive demo" "the header stays"
keys Escape                # ends the run, then quits
expect_eq "$(wait_exit)" "0" "exit status"
pass

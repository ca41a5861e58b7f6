#!/usr/bin/env bash
# The viewer in terminals of other sizes and kinds: 80x24 with the header row in the window
# title, resizes while viewing, the mouse wheel, and the refusals of terminals it cannot use.
source "$(dirname "$0")/lib.sh"

for i in $(seq 1 100); do echo "line $i"; done >"$WORK/doc.txt"
"$BUILD/viewer-pack" --title "Sized document" -o "$WORK/doc.exe" "$WORK/doc.txt"
resize() { tmux -L "$SOCKET" resize-window -t e2e -x "$1" -y "$2"; }
title() { tmux -L "$SOCKET" display -p -t e2e '#{pane_title}'; }
mouse_flag() { tmux -L "$SOCKET" display -p -t e2e '#{mouse_any_flag}'; }

# 80x24: the status row on the bottom row, the header row left out and shown as the title.
start 80 24 "$BUILD/viewer" "$WORK/doc.exe"
wait_row 23 "Row=0001"
expect_eq "$(row 0)" "line 1" "the body from the top row"
expect_eq "$(title)" "Sized document" "the header row's text in the window title"
keys PageDown
wait_row 23 "Row=0024"
expect_eq "$(row 0)" "line 24" "a page on from the top row"

# Resized while viewing: the header row comes back with 25 rows, goes again with fewer.
resize 80 25
wait_row 0 "Sized document"
expect_match "$(row 24)" "Row=0024" "the status row on row 24 again"
expect_eq "$(row 1)" "line 24" "the body under the header row"
resize 80 22
wait_row 21 "Row=0024"
expect_eq "$(row 0)" "line 26" "three rows left out from the top"
resize 120 40
wait_row 0 "Sized document"
expect_match "$(row 24)" "Row=0024" "a bigger terminal: the screen at its top left"
expect_eq "$(row 30)" "" "nothing below the screen"
resize 80 24

# The mouse wheel: reports are asked for, each notch is three lines, and they stop at exit.
wait_row 23 "Row=0024"
expect_eq "$(mouse_flag)" "1" "mouse reporting on while viewing"
keys -H 1b 5b 3c 36 35 3b 31 30 3b 31 30 4d  # ESC [ < 65 ; 10 ; 10 M: the wheel turned down
wait_row 23 "Row=0027"
keys -H 1b 5b 3c 36 34 3b 31 30 3b 31 30 4d  # the wheel turned up
wait_row 23 "Row=0024"
keys -H 1b 5b 3c 30 3b 31 30 3b 31 30 4d 1b 5b 3c 30 3b 31 30 3b 31 30 6d  # a click: nothing
settle
expect_match "$(row 23)" "Row=0024" "a click does nothing"
keys Escape
expect_eq "$(wait_exit)" "0" "exit"
expect_eq "$(mouse_flag)" "0" "mouse reporting off after exit"
[[ $(title) != "Sized document" ]] || fail "the old window title is not back after exit"

# Refusals: a terminal the viewer cannot place the cursor on, or smaller than 80x24, gets the
# PC's refusal line, one line saying what is wrong, and exit status 1.
while read -r term size verdict; do
  width=${size%x*} height=${size#*x}
  if [[ $term == unset ]]; then setting="env -u TERM"; else setting="env TERM=$term"; fi
  start "$width" "$height" "$setting LC_ALL=C.UTF-8 $BUILD/viewer $WORK/doc.exe"
  case $verdict in
    runs)
      wait_for "Row=0001"
      keys Escape
      expect_eq "$(wait_exit)" "0" "TERM=$term $size: exit"
      ;;
    *)
      expect_eq "$(wait_exit)" "1" "TERM=$term $size: exit status of the refusal"
      expect_match "$(screen)" "Wrong video mode, cannot display text" "TERM=$term $size: the refusal line"
      expect_match "$(screen | tr -d '\n')" "$verdict" "TERM=$term $size: what is wrong"
      ;;
  esac
done <<'TABLE'
unset 80x25 viewer: TERM is not set
unset 132x50 viewer: TERM is not set
dumb 80x25 viewer: TERM=dumb cannot place the cursor
dumb 80x24 viewer: TERM=dumb cannot place the cursor
no-such-terminal 80x25 viewer: TERM=no-such-terminal has no terminfo entry
vt100 80x24 runs
vt100 80x25 runs
vt100 79x25 viewer: this terminal is 79×25; the viewer needs at least 80×24
vt100 80x23 viewer: this terminal is 80×23; the viewer needs at least 80×24
vt100 132x50 runs
xterm-256color 80x24 runs
xterm-256color 80x25 runs
xterm-256color 79x25 viewer: this terminal is 79×25; the viewer needs at least 80×24
xterm-256color 80x23 viewer: this terminal is 80×23; the viewer needs at least 80×24
xterm-256color 132x50 runs
TABLE

# Without UTF-8 the message says x for the times sign.
start 70 20 "LC_ALL=C $BUILD/viewer $WORK/doc.exe"
expect_eq "$(wait_exit)" "1" "exit status of the refusal in the C locale"
expect_match "$(screen)" "this terminal is 70x20; the viewer needs at least 80x24" "the message in ASCII"

# Keys from the terminal when the document comes on standard input.
start 80 25 "cat $WORK/doc.exe | $BUILD/viewer -"
wait_for "Row=0001"
keys PageDown
wait_row 24 "Row=0024"
keys Escape
expect_eq "$(wait_exit)" "0" "exit with a pipe on standard input"
pass

#!/usr/bin/env bash
# The built-in document's frame in a real terminal: the header and status rows in their
# colours, Esc, the state the terminal is left in, and the refusal of a small terminal.
source "$(dirname "$0")/lib.sh"

start 80 25 "$BUILD/viewer"
wait_for "A tour of the viewer"
header=$(screen_colours | sed -n 1p)
expect_match "$header" "A tour of the viewer" "header text"
# black on light grey: foreground 30, background 47
expect_match "$header" $'\e[47m' "header background"
expect_match "$header" $'\e[30m' "header foreground"
status=$(row 24)
expect_eq "$status" "Esc=Quit,T=Write,F=Find,C=Cont,Keys=↑,↓,→,←,PgUp,PgDn,Home,End,Row=0001,Col=001" "status row"
expect_match "$(row 2)" "Welcome to the viewer" "first page"
expect_eq "$(cursor)" "79,24" "cursor while waiting"
# Line scrolls down and back up write only the rows that come in and the Row digits, these through
# the cursor saved where the frame parks it: tmux shows the first screen again, colours and all.
first=$(screen_colours)
for i in $(seq 1 8); do keys Down; done
wait_for "Row=0009"
for i in $(seq 1 8); do keys Up; done
wait_for "Row=0001"
expect_eq "$(screen_colours)" "$first" "the first screen after 8 Downs and 8 Ups"
expect_eq "$(cursor)" "79,24" "cursor after the line scrolls"

keys Escape
expect_eq "$(wait_exit)" "0" "exit status"
# The PC leaves the cursor on row 23, where DOS's prompt begins with a line feed; a shell's
# prompt does not, so the terminal's cursor rests at the start of the cleared status row.
expect_eq "$(cursor)" "0,24" "cursor after Esc"
expect_eq "$(row 24)" "" "row 24 after Esc"
# Light grey on blue: tmux repeats only what changes from the blue body row above, so row 24
# shows foreground 37 and no light grey background of the status row any more.
last=$(screen_colours | sed -n 25p)
expect_match "$last" $'\e[37m' "row 24 foreground after Esc"
[[ $last != *47m* ]] || fail "row 24 keeps the status row's light grey: $(printf %q "$last")"
background=$(screen_colours | grep -oE $'\e\\[[0-9;]*m' | grep -oE '4[0-7]m' | tail -1)
expect_eq "$background" "44m" "the last background set, for row 24"
expect_match "$(row 2)" "Welcome to the viewer" "the last page stays"

# A terminal too small for 80x24: the message, nothing drawn, exit status 1.
start 60 20 "$BUILD/viewer"
expect_eq "$(wait_exit)" "1" "exit status in a small terminal"
expect_match "$(screen)" "Wrong video mode, cannot display text" "refusal message"

# Standard output not a terminal: the document's lines go out as drawn, as less does (see pipes.sh).
"$BUILD/viewer" >"$WORK/out" </dev/null
expect_eq "$(head -1 "$WORK/out")" "" "the first line, a colour code alone, instead of the screen"
grep -q "Welcome to the viewer" "$WORK/out" || fail "the tour's text is not written"
pass

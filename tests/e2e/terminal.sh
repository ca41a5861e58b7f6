#!/usr/bin/env bash
# How the viewer lives in a real terminal: resize, suspend and resume, signals, the modes it
# leaves the terminal in, colourless terminals and a locale without UTF-8.
source "$(dirname "$0")/lib.sh"

for i in $(seq 1 100); do printf "line %d \xCD\xCD\xCD box \xC9\xBB\n" "$i"; done >"$WORK/doc.txt"  # code page 437 box drawing
"$BUILD/viewer-pack" -o "$WORK/doc.exe" "$WORK/doc.txt"
resize() { tmux -L "$SOCKET" resize-window -t e2e -x "$1" -y "$2"; }

# Resize: shrunk it shows what fits, rows left out from the top so that the status row stays;
# grown again the whole screen comes back.
start 100 30 "$BUILD/viewer" "$WORK/doc.exe"
wait_for "Row=0001"
resize 60 20
wait_for "line 19"
expect_eq "$(row 1)" "line 6 ═══ box ╔╗" "a shrunk terminal shows what fits"
expect_match "$(row 19)" "Esc=Quit" "the status row on the bottom row"
resize 90 28
wait_for "Row=0001,Col=001"
expect_match "$(row 23)" "line 23" "grown again"
keys PageDown
wait_for "Row=0024"
keys Escape
expect_eq "$(wait_exit)" "0" "exit after resizing"

# The input sequences of real keys: function keys, Shift+F1, Alt and Ctrl letters.
printf 'top\n' >"$WORK/keys.txt"
for i in $(seq 1 60); do echo "line $i"; done >>"$WORK/keys.txt"
sed -i '31s/.*/~#1 anchor one/; 41s/.*/~#0 anchor ten/' "$WORK/keys.txt"
"$BUILD/viewer-pack" -o "$WORK/keys.exe" "$WORK/keys.txt"
start 80 25 "$BUILD/viewer" "$WORK/keys.exe"
wait_for "Row=0001"
keys F1
wait_row 1 "anchor one"
keys F10
wait_row 1 "anchor ten"
keys S-F1 Home
wait_row 24 "Row=0001"
expect_eq "$(row 1)" "top" "Shift+F1 does nothing, Home goes to the top"
keys M-s  # Alt+S: timed scrolling down
wait_row 1 "line 2"
keys C-u  # Ctrl+U ends that run and starts one up
wait_row 1 "top"
keys Escape Escape
expect_eq "$(wait_exit)" "0" "exit after the real keys"

# Ctrl+Z during a timed-scroll wait suspends at once; fg brings the whole screen back.
start 80 25 "PS1='$ ' bash --norc -i"
wait_for "$"
keys -l "$BUILD/viewer $WORK/doc.exe"
keys Enter
wait_for "Row=0001"
keys C-s  # a timed run: Ctrl+Z comes during one of its waits
sleep 0.3
keys C-z
wait_for "Stopped"
keys -l "fg"
keys Enter
wait_row 0 "doc.txt"
expect_match "$(row 1)" "line " "the whole screen after fg"
expect_match "$(row 24)" "Esc=Quit" "the status row after fg"
keys Escape Escape  # the first ends the run, the second quits
wait_row 24 "$"  # the cleared status row, its blanks trimmed by capture-pane
keys -l "echo viewer ended \$?; stty -a >$WORK/stty.after"  # $? of fg is the viewer's
keys Enter
wait_for "viewer ended 0"
grep -q -- ' echo ' "$WORK/stty.after" || grep -q -- ' echo$' "$WORK/stty.after" || fail "echo is off after exit"
grep -q -- ' icanon' "$WORK/stty.after" || fail "icanon is off after exit"

# Where the shell's prompt lands: on the cleared status row, as DOS's after its CR LF, never on
# the last body row, however the viewer ends or stops, with or without the header row.
printf '%s\n' "line 1" "line 2 ends it ~/Q" >"$WORK/quit.txt"
"$BUILD/viewer-pack" -o "$WORK/quit.exe" "$WORK/quit.txt"
for size in 80x25 80x24; do
  width=${size%x*} height=${size#*x}
  status=$((height - 1)) last=$((height - 2))  # the status row and the last body row
  for how in Escape q C-c directive C-z; do
    start "$width" "$height" "PS1='$ ' bash --norc -i"
    wait_for "$"
    if [[ $how == directive ]]; then
      keys -l "$BUILD/viewer $WORK/quit.exe"
      keys Enter
      wait_row "$status" "$"
      expect_eq "$(row $((2 - 25 + height)))" "line 2 ends it" "$size, ~/Q: the screen above stays"
      continue
    fi
    keys -l "$BUILD/viewer $WORK/doc.exe"
    keys Enter
    wait_row "$status" "Row=0001"
    keys "$how"
    if [[ $how == C-z ]]; then
      wait_for "Stopped"
      # The shell's line feed scrolls the cleared status row up: nothing of the key help remains.
      [[ $(screen) != *"PgDn,Home"* ]] || fail "$size, Ctrl+Z: the status row is still there under the shell's lines"
      expect_match "$(screen)" "line 23 ═══" "$size, Ctrl+Z: the last body row stays"
      keys -l "fg"
      keys Enter
      wait_row "$status" "Row=0001"
      keys Escape
    fi
    wait_row "$status" "$"
    expect_eq "$(cursor)" "2,$status" "$size, $how: the prompt on the status row"
    expect_match "$(row "$last")" "line 23 " "$size, $how: the last body row stays"
  done
done

# SIGTERM, SIGHUP and SIGINT: the terminal restored, the signal's own status.
for sig in TERM HUP INT; do
  start 80 25 "bash --norc -c '$BUILD/viewer $WORK/doc.exe; echo status=\$?; stty -a | tr \" \" \"\\n\" | grep -E \"^-?(echo|icanon)$\" | tr \"\\n\" \" \"; echo'"
  wait_for "Row=0001"
  pid=$(program_pid viewer)
  [[ -n $pid ]] || fail "no viewer to send SIG$sig"
  kill -"$sig" "$pid"
  wait_for "status="
  expect_match "$(screen)" "status=$((128 + $(kill -l "$sig")))" "status after SIG$sig"
  expect_match "$(screen)" "icanon echo" "modes after SIG$sig"
done

# Colourless: NO_COLOR and a terminal without colours get the monochrome rendering.
start 80 25 "NO_COLOR=1 $BUILD/viewer $WORK/doc.exe"
wait_for "Row=0001"
header=$(tmux -L "$SOCKET" capture-pane -p -e -t e2e | sed -n 1p)
expect_match "$header" $'\e[7m' "the header in reverse video"
[[ $header != *$'\e[4'[0-7]m* ]] || fail "colours under NO_COLOR: $(printf %q "$header")"
keys Escape
wait_exit >/dev/null

# Under NO_COLOR a cell whose colours differ stays readable: dark grey on black shows its text;
# black on black stays blank.
printf '%s\n' "~08dark grey on black" "~00black on black" "~07light grey" >"$WORK/grey.txt"
"$BUILD/viewer-pack" -o "$WORK/grey.exe" "$WORK/grey.txt"
for setting in "NO_COLOR=1" "TERM=vt100"; do
  start 80 25 "$setting $BUILD/viewer $WORK/grey.exe"
  wait_for "Row=0001"
  expect_eq "$(row 1)" "dark grey on black" "$setting: colour 08"
  expect_eq "$(row 2)" "" "$setting: colour 00"
  expect_eq "$(row 3)" "light grey" "$setting: colour 07"
  keys Escape
  wait_exit >/dev/null
done

# A locale without UTF-8: the terminal's line drawing or ASCII, never mojibake. capture-pane
# shows a line-drawing cell as the letter that selects it, between SO and SI.
start 80 25 "LC_ALL=C $BUILD/viewer $WORK/doc.exe"
wait_for "Row=0001"
expect_eq "$(row 1)" "line 1 qqq box lk" "the letters of the line-drawing set"
expect_match "$(screen_colours | sed -n 2p)" $'\x0eqqq\x0f' "line drawing for the double lines"
expect_match "$(screen_colours | sed -n 2p)" $'\x0elk\x0f' "line drawing for the corners"
[[ $(screen) != *$'\xe2'* ]] || fail "UTF-8 bytes on a terminal without UTF-8"
expect_match "$(row 24)" "Keys=" "the status row in the C locale"
keys Escape
wait_exit >/dev/null

# Key strings from terminfo: an entry whose PgDn sends what no common terminal sends (tmux passes
# the bytes on as such a terminal would). The trace records the frames and the keys; neither the
# answer to the cursor report nor to the question for synchronized output reaches the screen.
printf 'viewer-keys|tmux with a PgDn of its own,\n\tknp=\\E[98~, use=tmux-256color,\n' >"$WORK/keys.src"
tic -x -o "$WORK/terminfo" "$WORK/keys.src"
start 80 25 "TERMINFO=$WORK/terminfo TERM=viewer-keys VIEWER_TRACE=$WORK/trace.log $BUILD/viewer $WORK/doc.exe"
wait_for "Row=0001"
keys -l $'\e[98~'
wait_for "Row=0024"
keys Escape
expect_eq "$(wait_exit)" "0" "exit after the entry's PgDn"
settle
shown=$(screen)
[[ $shown != *2026* && ! $shown =~ \[[0-9]+\;[0-9]+R ]] || fail "an answer on the screen"
trace=$(cat "$WORK/trace.log")
expect_match "$trace" 'knp=\x1b[98~' "the entry's key strings in the trace"
expect_match "$trace" ' in \x1b[98~ -> key 00/51' "the entry's PgDn decoded"
expect_match "$trace" ' frame ' "the frames in the trace"
expect_eq "$(stat -c %a "$WORK/trace.log")" "600" "the trace is its owner's alone"
pass

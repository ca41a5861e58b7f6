#!/usr/bin/env bash
# A document's command in a real terminal: the interpreter runs with the terminal, the key
# prompt follows where its output left the cursor, the modes it leaves are put back, and the
# viewer then comes back home; a skipped command is told of after the end, a piped document's
# command reads the terminal, and SIGTERM ends what a command started.
source "$(dirname "$0")/lib.sh"

printf '%s\n' "Top of the document ~/X{echo the command ran; echo written > $WORK/out}" "second line" >"$WORK/doc.txt"
"$BUILD/viewer-pack" -o "$WORK/doc.exe" "$WORK/doc.txt"

# Without --allow-commands a document from a file runs nothing, and says so once it has ended.
start 80 25 "$BUILD/viewer" "$WORK/doc.exe" "2>'$WORK/err'"
wait_for "Top of the document"
expect_match "$(row 2)" "second line" "drawing went on"
[[ ! -e $WORK/out ]] || fail "the command ran without --allow-commands"
keys Home # drawn again: still one command
keys Escape
wait_exit >/dev/null
expect_eq "$(cat "$WORK/err")" "viewer: 1 command of the document was not run; --allow-commands runs it" "the note"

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

# A command that leaves the terminal in its modes: the alternate screen, application keypad,
# mouse reports, a hidden cursor, insert mode, no wrap, a scroll region and a colour. All are
# put back before the key prompt, which follows the command's output.
cat >"$WORK/modes.txt" <<'TEXT'
Modes ~/X{printf '\033[?1049h\033[?1h\033=\033[?1002h\033[?1006h\033[?25l\033[4h\033[?7l\033[3;9r\033[31mred'}
second line
TEXT
"$BUILD/viewer-pack" -o "$WORK/modes.exe" "$WORK/modes.txt"
flags() {
  tmux -L "$SOCKET" display -p -t e2e '#{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{mouse_any_flag} #{cursor_flag} #{insert_flag} #{wrap_flag} #{scroll_region_upper}-#{scroll_region_lower}'
}
normal="0 0 0 0 1 0 1 0-24"
start 80 25 "$BUILD/viewer" --allow-commands "$WORK/modes.exe"
wait_for "Press any key to continue"
expect_eq "$(flags)" "$normal" "the modes at the key prompt (alternate keypad-cursor keypad mouse cursor insert wrap region)"
expect_eq "$(row 1)" "Press any key to continue......." "the prompt where the command's output ended"
[[ $(screen_colours | sed -n 2p) != *$'\e[31m'* ]] || fail "the key prompt in the command's colour"
keys x
wait_for "second line"
expect_match "$(row 24)" "Row=0001" "the viewer's screen again"
keys Escape
expect_eq "$(wait_exit)" "0" "exit after the command's modes"
expect_eq "$(flags)" "$normal" "the modes after exit"

# A document read from standard input: its command reads the terminal, not the document.
printf '%s\n' "Top of the document ~/X{read answer; echo got \$answer}" >"$WORK/read.txt"
"$BUILD/viewer-pack" -o "$WORK/read.exe" "$WORK/read.txt"
start 80 25 "$BUILD/viewer" --allow-commands - "<'$WORK/read.exe'" "2>'$WORK/err'"
settle 0.5
keys hello Enter
wait_for "got hello"
wait_for "Press any key to continue"
keys x
wait_for "Top of the document"
keys Escape
expect_eq "$(wait_exit)" "0" "exit status"
[[ ! -s $WORK/err ]] || fail "a note though every command ran: $(cat "$WORK/err")"

# SIGTERM ends what the command started too; the shell that started the viewer lives on.
printf '%s\n' "Top of the document ~/X{sleep 1000; true}" >"$WORK/sleep.txt"
"$BUILD/viewer-pack" -o "$WORK/sleep.exe" "$WORK/sleep.txt"
start 80 25 "$BUILD/viewer" --allow-commands "$WORK/sleep.exe"
for _ in $(seq 100); do [[ -n $(program_pid sleep) ]] && break; sleep 0.05; done
sleeper=$(program_pid sleep)
[[ -n $sleeper ]] || fail "the command did not start"
kill -TERM "$(program_pid viewer)"
expect_eq "$(wait_exit)" "143" "exit status after SIGTERM"
for _ in $(seq 100); do [[ -d /proc/$sleeper && $(cut -d' ' -f3 /proc/$sleeper/stat 2>/dev/null) != Z ]] || break; sleep 0.05; done
[[ -d /proc/$sleeper && $(cut -d' ' -f3 "/proc/$sleeper/stat" 2>/dev/null) != Z ]] && fail "the command's sleep still runs"
pass

#!/usr/bin/env bash
# Job control while a document's command runs, at a real shell prompt: Ctrl+Z stops the viewer
# with its command and `fg` continues both; a command that stops by itself hands the terminal
# back to the shell the same way; SIGTERM ends the command's children with the job.
source "$(dirname "$0")/lib.sh"

printf '%s\n' "Top of the document ~/X{read answer; echo got \$answer}" "second line" >"$WORK/read.txt"
"$BUILD/viewer-pack" -o "$WORK/read.exe" "$WORK/read.txt"
printf '%s\n' "Top of the document ~/X{echo before; kill -STOP \$\$; echo after}" >"$WORK/stop.txt"
"$BUILD/viewer-pack" -o "$WORK/stop.exe" "$WORK/stop.txt"

start 80 25 "PS1='prompt\$ ' bash --norc --noprofile -i"
wait_for 'prompt$'

# Ctrl+Z while the command waits for input: the shell's prompt comes back.
keys "$BUILD/viewer --allow-commands $WORK/read.exe" Enter
settle 0.5
keys C-z
wait_for "Stopped"
wait_for 'prompt$'
keys "fg" Enter
settle 0.5
keys "hello" Enter
wait_for "got hello"
wait_for "Press any key to continue"
keys x
wait_for "Top of the document"
expect_match "$(row 2)" "second line" "the viewer is back"
keys Escape
wait_for 'prompt$'

# A command that stops itself: the viewer stops with it, and `fg` goes on after the stop.
keys "clear" Enter
keys "$BUILD/viewer --allow-commands $WORK/stop.exe" Enter
wait_for "Stopped"
wait_for 'prompt$'
keys "fg" Enter
wait_for "after"
wait_for "Press any key to continue"
keys x
wait_for "Top of the document"
keys Escape
wait_for 'prompt$'
keys "echo status=\$?" Enter
wait_for "status=0"

# Ctrl+Z at the key prompt after the command: the shell's prompt comes back; `fg` writes the key
# prompt again, and a key then brings the viewer back.
keys "clear" Enter
keys "$BUILD/viewer --allow-commands $WORK/read.exe" Enter
settle 0.5
keys "again" Enter
wait_for "got again"
wait_for "Press any key to continue"
keys C-z
wait_for "Stopped"
wait_for 'prompt$'
keys "stty -a | grep -o -- '-*icanon' > $WORK/stty.stopped" Enter
settle
expect_eq "$(cat "$WORK/stty.stopped")" "icanon" "the shell's modes while the viewer is stopped"
keys "clear" Enter
keys "fg" Enter
wait_for "Press any key to continue"
keys x
wait_for "Top of the document"
expect_match "$(row 2)" "second line" "the viewer is back after fg at the key prompt"
keys Escape
wait_for 'prompt$'
keys "echo status=\$?" Enter
wait_for "status=0"

# SIGTERM to the viewer as the shell's job, which leads its process group: the command's own
# children end with it.
printf '%s\n' "Top of the document ~/X{sleep 1000; true}" >"$WORK/sleep.txt"
"$BUILD/viewer-pack" -o "$WORK/sleep.exe" "$WORK/sleep.txt"
keys "clear" Enter
keys "$BUILD/viewer --allow-commands $WORK/sleep.exe" Enter
for _ in $(seq 100); do [[ -n $(program_pid sleep) ]] && break; sleep 0.05; done
sleeper=$(program_pid sleep)
[[ -n $sleeper ]] || fail "the command did not start"
kill -TERM "$(program_pid viewer)"
wait_for 'prompt$'
keys "echo status=\$?" Enter
wait_for "status=143"
for _ in $(seq 100); do [[ -d /proc/$sleeper && $(cut -d' ' -f3 /proc/$sleeper/stat 2>/dev/null) != Z ]] || break; sleep 0.05; done
[[ -d /proc/$sleeper && $(cut -d' ' -f3 "/proc/$sleeper/stat" 2>/dev/null) != Z ]] && fail "the command's sleep still runs"
pass

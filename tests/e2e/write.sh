#!/usr/bin/env bash
# T in a real terminal: the file being shown and the program's own file are never replaced,
# under any name, and a print spooler that hangs never holds the viewer.
source "$(dirname "$0")/lib.sh"

printf '%s\n' "The document to keep" "second line" >"$WORK/notes.txt"
"$BUILD/viewer-pack" -o "$WORK/victim.exe" "$WORK/notes.txt"
"$BUILD/viewer-pack" --native -o "$WORK/prog" "$WORK/notes.txt"
cp "$WORK/victim.exe" "$WORK/victim.keep"
cp "$WORK/prog" "$WORK/prog.keep"
cp "$WORK/notes.txt" "$WORK/notes.keep"
ln -s victim.exe "$WORK/link.exe"
printf 'The document to keep\r\nsecond line\r\n' >"$WORK/text.crlf" # what T writes

# write_as NAME: T, the name (Home first clears the last one), Enter; the document comes back.
write_as() {
  keys t
  wait_for "ENTER:"
  keys Home
  keys -l "$1"
  keys Enter
  wait_for "The document to keep"
}

cd "$WORK"
start 80 25 "$BUILD/viewer" victim.exe
wait_for "The document to keep"
write_as victim.exe
write_as "$WORK/victim.exe"
write_as link.exe
write_as written.txt # any other name is written
keys Escape
wait_exit >/dev/null
cmp -s victim.exe victim.keep || fail "T replaced the document being shown"
[[ -L link.exe ]] || fail "T replaced the link to the document being shown"
cmp -s written.txt text.crlf || fail "T did not write another name"

start 80 25 "$BUILD/viewer" notes.txt
wait_for "The document to keep"
write_as notes.txt
keys Escape
wait_exit >/dev/null
cmp -s notes.txt notes.keep || fail "T replaced the text being shown"

start 80 25 ./prog
wait_for "The document to keep"
write_as prog
keys Escape
wait_exit >/dev/null
cmp -s prog prog.keep || fail "T replaced the program's own file"

# A spooler that takes a minute: Esc ends the wait at once, and the job goes on by itself.
mkdir "$WORK/bin"
printf '#!/bin/sh\ncat > %s\necho $$ > %s\nexec sleep 60\n' "$WORK/job" "$WORK/job.pid" >"$WORK/bin/lp"
chmod +x "$WORK/bin/lp"
start 80 25 "PATH='$WORK/bin':\$PATH" "$BUILD/viewer" victim.exe
wait_for "The document to keep"
keys t
wait_for "ENTER:"
keys Home LPT1 Enter
settle 0.5
keys Escape
wait_for "The document to keep"
expect_match "$(row 24)" "Row=0001" "the viewer goes on while the job waits"
keys q
expect_eq "$(wait_exit)" "0" "exit status"
cmp -s "$WORK/job" text.crlf || fail "the job's text"
kill "$(cat "$WORK/job.pid")" || fail "the job had ended"
pass

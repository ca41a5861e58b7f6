#!/usr/bin/env bash
# The viewer among other tools: its text down a pipe, a document or a text from standard input
# with the keys from the terminal, a text file shown as it would be packed.
source "$(dirname "$0")/lib.sh"

{ printf 'first line\nthe word is here\n~1Ecoloured line\n'; seq 4 60; } >"$WORK/notes.txt"
"$BUILD/viewer-pack" --title "Piped notes" -o "$WORK/notes.exe" "$WORK/notes.txt"

# Standard output not a terminal: the text as --extract --utf8 writes it, and exit 0, as less does.
expect_eq "$("$BUILD/viewer" "$WORK/notes.exe" | grep word)" "the word is here" "viewer doc.exe | grep"
"$BUILD/viewer" "$WORK/notes.exe" >"$WORK/doc.txt" || fail "viewer doc.exe > doc.txt exits $?"
cmp "$WORK/doc.txt" "$WORK/notes.txt" || fail "viewer doc.exe > doc.txt differs from the packed text"
"$BUILD/viewer" --extract --utf8 "$WORK/notes.exe" | cmp - "$WORK/notes.txt" || fail "--extract --utf8 round trip"
# A FIFO as FILE is refused at once, not waited on.
mkfifo "$WORK/fifo"
rc=0
out=$(timeout 5 "$BUILD/viewer" "$WORK/fifo" 2>&1) || rc=$?
expect_eq "$rc" "1" "status for a FIFO"
expect_match "$out" "fifo: is a FIFO, not a regular file" "message for a FIFO"

# A document image from standard input; the keys still come from the terminal.
start 80 25 "$BUILD/viewer" - "<" "$WORK/notes.exe"
wait_for "Piped notes"
expect_eq "$(row 2)" "the word is here" "the document read from standard input"
keys PgDn
wait_for "Row=0024"
keys Escape
expect_eq "$(wait_exit)" "0" "exit status with the document from standard input"

# A text through a pipe, shown as viewer-pack packs it: the markup works, the title says where from.
start 80 25 "cat '$WORK/notes.txt' | '$BUILD/viewer' -"
wait_for "standard input"
expect_eq "$(row 3)" "coloured line" "the colour code is markup, not text"
keys PgDn
wait_for "Row=0024"
keys Escape
expect_eq "$(wait_exit)" "0" "exit status with a text from a pipe"

# A text file as FILE, and --plain for one that is no markup.
printf 'see ~/config and ~1Ethis\n' >"$WORK/readme"
start 80 25 "$BUILD/viewer" "$WORK/readme"
wait_for "readme"
expect_eq "$(row 1)" "see onfig and this" "markup read as markup"
keys Escape
wait_exit >/dev/null
start 80 25 "$BUILD/viewer" --plain "$WORK/readme"
wait_for "readme"
expect_eq "$(row 1)" "see ~/config and ~1Ethis" "--plain shows every ~"
keys Escape
wait_exit >/dev/null
pass

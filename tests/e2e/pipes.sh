#!/usr/bin/env bash
# The viewer among other tools: its text down a pipe, a document or a text from standard input
# with the keys from the terminal, a text file shown as it would be packed.
source "$(dirname "$0")/lib.sh"

{ printf 'first line\nthe word is here\n~1Ecoloured line\n'; seq 4 60; } >"$WORK/notes.txt"
"$BUILD/viewer-pack" --title "Piped notes" -o "$WORK/notes.exe" "$WORK/notes.txt"

# Standard output not a terminal: every line as the pages draw it, and exit 0, as less does;
# --extract --utf8 still gives back the text as it was packed, markup and all.
expect_eq "$("$BUILD/viewer" "$WORK/notes.exe" | grep word)" "the word is here" "viewer doc.exe | grep"
"$BUILD/viewer" "$WORK/notes.exe" >"$WORK/doc.txt" || fail "viewer doc.exe > doc.txt exits $?"
sed 's/~1E//' "$WORK/notes.txt" | cmp "$WORK/doc.txt" - || fail "viewer doc.exe > doc.txt is not the lines as drawn"
"$BUILD/viewer" --export txt --all "$WORK/notes.exe" | cmp "$WORK/doc.txt" - || fail "differs from --export txt --all"
"$BUILD/viewer" --extract --utf8 "$WORK/notes.exe" | cmp - "$WORK/notes.txt" || fail "--extract --utf8 round trip"
printf 'Sign ~/Osecret~/N here ~#1and ~/H{x}there\n' >"$WORK/marked.txt"
expect_eq "$("$BUILD/viewer" "$WORK/marked.txt" | cat)" "Sign        here and there" "markup consumed, hidden text blank"

# "viewer -" with the terminal on standard input refuses at once rather than wait for a document.
start 80 25 "$BUILD/viewer" -
expect_eq "$(wait_exit)" "2" "exit status of viewer - on a terminal"
expect_match "$(screen)" "viewer: standard input is a terminal; pipe a document in, or name a FILE" "its message"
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

# A UTF-8 text with characters outside code page 437, and a tab: stand-ins and stops every 8
# columns; after exit one line says how many characters were replaced.
printf 'price \xe2\x82\xac5 \xe2\x80\x94 2\xc3\x973\n\tindented\n' >"$WORK/utf8.txt"
start 80 25 "$BUILD/viewer" "$WORK/utf8.txt"
wait_for "utf8.txt"
expect_eq "$(row 1)" "price EUR5 -- 2x3" "stand-ins"
expect_eq "$(row 2)" "        indented" "a tab stop at column 8"
keys Escape
expect_eq "$(wait_exit)" "0" "exit status with stand-ins"
expect_match "$(screen)" "viewer: replaced 3 characters not in code page 437 (see viewer-pack --check)" "the note after exit"

# A program is no text: one line, exit 1; --cp437 shows it all the same.
rc=0
cp /usr/bin/true "$WORK/prog"
out=$("$BUILD/viewer" "$WORK/prog" 2>&1 >/dev/null) || rc=$?
expect_eq "$rc" "1" "status for a program as FILE"
expect_eq "$out" "viewer: $WORK/prog: not a document image, and not text" "message for a program as FILE"
"$BUILD/viewer" --cp437 "$WORK/prog" | grep -q ELF || fail "--cp437 does not show a program"
{ printf 'MX'; tail -c +3 "$WORK/notes.exe"; } >"$WORK/damaged.exe"
rc=0
out=$("$BUILD/viewer" "$WORK/damaged.exe" 2>&1 >/dev/null) || rc=$?
expect_eq "$rc:$out" "1:viewer: $WORK/damaged.exe: not a document image, and not text" "a damaged signature"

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
# A Russian text in code page 866: the program made with it shows Cyrillic by itself, through a
# pipe and on the screen; its DOS image needs --codepage, and without it shows 437's glyphs.
printf 'Привет, мир\n' >"$WORK/russian.txt"
"$BUILD/viewer-pack" -q --codepage 866 --native -o "$WORK/russian" "$WORK/russian.txt" || fail "packing in 866"
"$BUILD/viewer-pack" -q --codepage 866 -o "$WORK/russian.exe" "$WORK/russian.txt" || fail "packing in 866"
expect_eq "$("$WORK/russian" | head -1)" "Привет, мир" "a program keeps its code page"
expect_eq "$("$BUILD/viewer" "$WORK/russian.exe" | head -1)" "Åα¿óÑΓ, ¼¿α" "a DOS image shows as 437"
start 80 25 "$WORK/russian"
wait_for "Привет"
expect_eq "$(row 1)" "Привет, мир" "the program on the screen"
keys Escape
wait_exit >/dev/null
start 80 25 "$BUILD/viewer" --codepage 866 "$WORK/russian.exe"
wait_for "Привет"
expect_eq "$(row 1)" "Привет, мир" "--codepage 866 on the screen"
keys Escape
wait_exit >/dev/null
pass

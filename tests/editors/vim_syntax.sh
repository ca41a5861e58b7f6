#!/usr/bin/env bash
# The Vim syntax file, run headless: the highlight group Vim gives the bytes at known places of
# docs/tour.txt and of a text with every kind of markup, and the filetype detection.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v vim >/dev/null || { echo "FAIL: no vim (scripts/bootstrap test installs it)" >&2; exit 1; }

# FILE LINE COLUMN GROUP: the group at that byte ('-' for none: shown text).
cases="
docs/tour.txt 1 1 viewerColour
docs/tour.txt 1 3 viewerColour
docs/tour.txt 2 4 -
docs/tour.txt 7 3 viewerColour
docs/tour.txt 7 6 -
docs/tour.txt 45 1 viewerAnchor
docs/tour.txt 45 3 viewerAnchor
docs/tour.txt 45 4 viewerColour
docs/tour.txt 54 22 viewerEscape
docs/tour.txt 54 23 viewerEscape
docs/tour.txt 54 24 -
docs/tour.txt 78 3 viewerAnchor
tests/editors/markup_cases.txt 3 10 viewerEscape
tests/editors/markup_cases.txt 3 17 viewerEscape
tests/editors/markup_cases.txt 3 31 -
tests/editors/markup_cases.txt 4 22 viewerColour
tests/editors/markup_cases.txt 4 49 viewerEscape
tests/editors/markup_cases.txt 4 50 viewerEscape
tests/editors/markup_cases.txt 4 51 viewerColour
tests/editors/markup_cases.txt 4 53 viewerColour
tests/editors/markup_cases.txt 4 54 -
tests/editors/markup_cases.txt 5 1 viewerDirective
tests/editors/markup_cases.txt 5 4 viewerDirective
tests/editors/markup_cases.txt 5 5 viewerArgument
tests/editors/markup_cases.txt 5 13 viewerDirective
tests/editors/markup_cases.txt 5 18 viewerArgument
tests/editors/markup_cases.txt 5 49 viewerError
tests/editors/markup_cases.txt 6 1 viewerDirective
tests/editors/markup_cases.txt 6 4 -
tests/editors/markup_cases.txt 6 5 viewerDirective
tests/editors/markup_cases.txt 6 9 viewerDirective
tests/editors/markup_cases.txt 6 13 viewerDirective
tests/editors/markup_cases.txt 6 17 viewerDirective
tests/editors/markup_cases.txt 6 21 -
tests/editors/markup_cases.txt 6 28 viewerDirective
tests/editors/markup_cases.txt 6 32 viewerDirective
tests/editors/markup_cases.txt 6 36 viewerDirective
tests/editors/markup_cases.txt 6 40 viewerDirective
tests/editors/markup_cases.txt 6 44 viewerDirective
tests/editors/markup_cases.txt 6 48 viewerDirective
tests/editors/markup_cases.txt 6 54 viewerDirective
tests/editors/markup_cases.txt 7 3 viewerJump
tests/editors/markup_cases.txt 7 7 viewerJump
tests/editors/markup_cases.txt 7 11 viewerDirective
tests/editors/markup_cases.txt 7 12 viewerArgument
tests/editors/markup_cases.txt 7 22 viewerDirective
tests/editors/markup_cases.txt 7 27 viewerDirective
tests/editors/markup_cases.txt 7 28 viewerArgument
tests/editors/markup_cases.txt 7 33 viewerDirective
tests/editors/markup_cases.txt 7 37 viewerDirective
tests/editors/markup_cases.txt 8 8 viewerError
tests/editors/markup_cases.txt 8 12 viewerError
tests/editors/markup_cases.txt 8 19 viewerError
tests/editors/markup_cases.txt 8 24 viewerError
tests/editors/markup_cases.txt 8 26 viewerError
tests/editors/markup_cases.txt 8 34 viewerError
tests/editors/markup_cases.txt 9 1 viewerError
tests/editors/markup_cases.txt 9 30 viewerError
tests/editors/markup_cases.txt 10 15 viewerError
tests/editors/markup_cases.txt 10 17 -
tests/editors/markup_cases.txt 10 46 viewerError
tests/editors/markup_cases.txt 10 48 viewerError
tests/editors/markup_cases.txt 10 49 -
tests/editors/markup_cases.txt 11 22 viewerError
tests/editors/markup_cases.txt 12 36 viewerError
"

# The probe reads the table, opens each file as Vim would (filetype detection and all) and
# writes the group it finds, and the filetype, one line a case.
cat >"$work/probe.vim" <<'VIM'
let out = []
for c in readfile($WORK . '/cases')
  let [file, line, col, want] = split(c)
  execute 'edit' fnameescape($ROOT . '/' . file)
  " Every byte of the line up to the column, in order: a synID() that skips ahead can keep the
  " state of a byte before it.
  let got = ''
  for c in range(1, str2nr(col))
    let got = synIDattr(synID(str2nr(line), c, 1), 'name')
  endfor
  call add(out, file . ' ' . line . ' ' . col . ' ' . (empty(got) ? '-' : got))
endfor
for f in [$ROOT . '/docs/tour.txt', $WORK . '/readme.txt', $WORK . '/notes.vtxt']
  execute 'edit' fnameescape(f)
  call add(out, fnamemodify(f, ':t') . ' ' . &filetype)
endfor
call writefile(out, $WORK . '/found')
qa!
VIM
grep . <<<"$cases" >"$work/cases"
printf 'Settings live in ~/.config/viewer; ~ alone is home.\n' >"$work/readme.txt"
printf 'No markup at all.\n' >"$work/notes.vtxt"
# -u NONE: none of this machine's settings; the runtime path starts with the files under test.
WORK=$work ROOT=$root vim -es -N -n -u NONE -i NONE --cmd "set rtp^=$root/editors/vim" \
  -c 'filetype on' -c 'syntax on' -c "source $work/probe.vim" </dev/null ||
  { echo "FAIL: vim -es ended with status $?" >&2; exit 1; }
[[ -s $work/found ]] || { echo "FAIL: vim wrote no results (is it built with +syntax?)" >&2; exit 1; }
{
  grep . <<<"$cases"
  printf '%s\n' 'tour.txt viewermarkup' 'readme.txt text' 'notes.vtxt viewermarkup'
} >"$work/expected"
diff "$work/expected" "$work/found" >"$work/diff" || {
  echo "FAIL: Vim's groups differ (< expected, > found):" >&2
  cat "$work/diff" >&2
  exit 1
}
echo "PASS: $(grep -c . "$work/expected") places and filetypes as expected"

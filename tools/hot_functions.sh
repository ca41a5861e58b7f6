#!/usr/bin/env bash
# Writes cmake/hot_functions.ld: the functions the viewer runs to show its first screen and to
# page and search through a document, which the link puts side by side at the start of the
# program's code, so that start-up maps a few pages of it instead of most. It runs the viewer of
# BUILD (a native build with symbols) under callgrind in tmux: the built-in tour, an image and a
# native program. A function missing from the list still works, only from farther away.
# usage: tools/hot_functions.sh BUILD   (needs valgrind and tmux)
set -euo pipefail
build=$(cd "${1:?usage: tools/hot_functions.sh BUILD}" && pwd)
out=$(cd "$(dirname "$0")/.." && pwd)/cmake/hot_functions.ld
work=$(mktemp -d)
socket="hot-functions-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/viewer" --extract -o "$work/tour.txt"
"$build/viewer-pack" -o "$work/tour.exe" "$work/tour.txt" 2>/dev/null
"$build/viewer-pack" --native --viewer "$build/viewer" -o "$work/tour" "$work/tour.txt" 2>/dev/null
run=0
for command in "$build/viewer" "$build/viewer $work/tour.exe" "$work/tour"; do
  run=$((run + 1))
  tmux -L "$socket" -f /dev/null new-session -d -s hot -x 80 -y 25 \
    "TERM=xterm-256color valgrind --tool=callgrind --demangle=no --callgrind-out-file=$work/run$run.out $command 2>$work/run$run.log"
  sleep 8  # valgrind is slow to start
  for key in NPage NPage Down Down Down Up Up End Home; do
    tmux -L "$socket" send-keys -t hot "$key"
    sleep 1
  done
  tmux -L "$socket" send-keys -t hot f the Enter
  sleep 2
  tmux -L "$socket" send-keys -t hot Escape Escape
  for _ in $(seq 30); do [[ -s $work/run$run.out ]] && break; sleep 1; done
  [[ -s $work/run$run.out ]] || { echo "hot_functions: no profile from $command: $(cat "$work/run$run.log")" >&2; exit 1; }
  tmux -L "$socket" kill-server 2>/dev/null || true
done

# The functions of the program itself (no shared library's) that ran at all, those that ran the
# most instructions first; each is the section .text.NAME of -ffunction-sections.
names=$(for f in "$work"/run*.out; do
  awk '/^c?ob=/ { id = $1; sub(/^c?ob=/, "", id); if (NF > 1) objects[id] = $2 }
       /^ob=/ { ob = objects[id] }
       /^c?fn=/ { id = $1; sub(/^c?fn=/, "", id); if (NF > 1) names[id] = $2 }
       /^fn=/ { own = ob !~ /\.so/; current = names[id]; next }
       own && /^[0-9+-]/ { split($0, f, " "); cost[current] += f[2] }
       END { for (n in cost) if (cost[n] > 0 && n ~ /^[A-Za-z_][A-Za-z0-9_.]*$/) print cost[n], n }' "$f"
done | awk '{ total[$2] += $1 } END { for (n in total) print total[n], n }' | sort -k1,1nr -k2 | awk '{ print $2 }')

{
  echo "/* The viewer's hot functions, side by side before the rest of its code (made by"
  echo "   tools/hot_functions.sh; run it again when start-up or a key's path changes much). */"
  echo "SECTIONS"
  echo "{"
  echo "  .text.hot :"
  echo "  {"
  # A constructor or destructor is called by its complete-object name (C1, D1), an alias in the
  # section of the base-object one (C2, D2) when the two are the same code.
  while read -r name; do
    echo "    *(.text.$name)"
    base=$(sed -E 's/(C|D)1E/\12E/' <<<"$name")
    [[ $base == "$name" ]] || echo "    *(.text.$base)"
  done <<<"$names"
  echo "  }"
  echo "}"
  echo "INSERT BEFORE .text;"
} >"$out"
echo "hot_functions: $(wc -l <<<"$names") functions in $out"

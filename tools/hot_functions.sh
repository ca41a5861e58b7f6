#!/usr/bin/env bash
# Writes cmake/hot_functions.ld: the functions the viewer runs to show its first screen and to
# page and search through a document, which the link puts side by side at the start of the
# program's code, so that start-up maps a few pages of it instead of most. It runs the viewer of
# BUILD (a native build with symbols) under callgrind in tmux: the built-in tour, an image of a
# plain text, an image of the tour and a native program. A function missing from the list still
# works, only from farther away.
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
for i in $(seq 300); do echo "Line $i of a plain text, the commonest kind of document there is."; done >"$work/plain.txt"
"$build/viewer-pack" -o "$work/plain.exe" "$work/plain.txt" 2>/dev/null

# profile NAME COMMAND KEYS...: a callgrind profile of COMMAND in an 80x25 tmux given KEYS (a
# word "search" types a search for "the"), then Escape.
profile() {
  local name=$1 command=$2 key
  shift 2
  tmux -L "$socket" -f /dev/null new-session -d -s hot -x 80 -y 25 \
    "TERM=xterm-256color valgrind --tool=callgrind --demangle=no --callgrind-out-file=$work/$name.out $command 2>$work/$name.log"
  sleep 8  # valgrind is slow to start
  for key in "$@"; do
    if [[ $key == search ]]; then
      tmux -L "$socket" send-keys -t hot f the Enter
      sleep 2
    else
      tmux -L "$socket" send-keys -t hot "$key"
      sleep 1
    fi
  done
  tmux -L "$socket" send-keys -t hot Escape Escape
  for _ in $(seq 30); do [[ -s $work/$name.out ]] && break; sleep 1; done
  [[ -s $work/$name.out ]] || { echo "hot_functions: no profile from $command: $(cat "$work/$name.log")" >&2; exit 1; }
  tmux -L "$socket" kill-server 2>/dev/null || true
}

# Each command twice: reading with keys, and only starting; what the keys run is the difference.
run=0
for command in "$build/viewer" "$build/viewer $work/plain.exe" "$build/viewer $work/tour.exe" "$work/tour"; do
  run=$((run + 1))
  profile keys$run "$command" NPage NPage Down Down Down Up Up End Home search
  profile start$run "$command"
done

# costs PROFILE...: "COST NAME" for each function of the program itself (no shared library's)
# that ran, each the section .text.NAME of -ffunction-sections. The cost is the function's own:
# the line after a call is what the call cost.
costs() {
  for f in "$@"; do
    awk '/^c?ob=/ { id = $1; sub(/^c?ob=/, "", id); if (NF > 1) objects[id] = $2 }
         /^ob=/ { ob = objects[id] }
         /^c?fn=/ { id = $1; sub(/^c?fn=/, "", id); if (NF > 1) names[id] = $2 }
         /^fn=/ { own = ob !~ /\.so/; current = names[id]; next }
         /^calls=/ { call = 1; next }
         own && /^[0-9+-]/ && !call { split($0, f, " "); cost[current] += f[2] }
         /^[0-9+-]/ { call = 0 }
         END { for (n in cost) if (cost[n] > 0 && n ~ /^[A-Za-z_][A-Za-z0-9_.]*$/) print cost[n], n }' "$f"
  done | awk '{ total[$2] += $1 } END { for (n in total) print total[n], n }'
}
# The functions the keys run first, those that run the most for them first, so that a key's code
# lies on as few pages as it can; then those only start-up runs, the costliest first.
names=$(join -1 2 -2 2 -a 1 -e 0 -o 0,1.1,2.1 <(costs "$work"/keys*.out | sort -k2,2) \
  <(costs "$work"/start*.out | sort -k2,2) |
  awk '{ keys = $2 - $3; print (keys > 0 ? 0 : 1), (keys > 0 ? keys : $2), $1 }' |
  sort -k1,1n -k2,2nr -k3 | awk '{ print $3 }')

{
  echo "/* The viewer's hot functions, side by side before the rest of its code (made by"
  echo "   tools/hot_functions.sh; run it again when start-up or a key's path changes much). */"
  echo "SECTIONS"
  echo "{"
  echo "  .text.hot :"
  echo "  {"
  echo "    *(.text.startup .text.startup.*)"  # main and the static constructors, run at every start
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

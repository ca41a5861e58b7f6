#!/usr/bin/env bash
# viewer --export site over a mixed collection: documents a second with one thread and with
# every core, in ROUNDS rounds taken in turn (the medians and the spread), beside what the
# machine itself gives: a job of the processor alone run once and on every core at once, and
# one process of one thread a core, each with its share of the inputs (nothing shared but the
# kernel); a second run over the same inputs; and the site's size per document.
# The collection: the built-in tour, 20 KB and 58 KB documents (the largest text an image holds),
# and inputs that are no documents (texts, data, an ordinary DOS program), a quarter each.
# usage: bench/site.sh [BUILD] [INPUTS] [ROUNDS]
set -euo pipefail
BUILD=${1:-build}
INPUTS=${2:-4000}
ROUNDS=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "${KEEP:-}" ] && trap - EXIT && echo "$work"
mkdir -p "$work/kinds" "$work/collection"

# Text as prose runs: words drawn at random from the project's own README and manual pages, so
# that they come as often as in English (deflate finds as much in them as in a real document).
cat README.md man/*.1 man/*.5 | tr -cs 'A-Za-z0-9' ' ' | tr ' ' '\n' | grep -v '^$' >"$work/words"
text() {  # text BYTES SEED: lines of words, about BYTES long
  awk -v n="$1" -v seed="$2" 'NR == FNR { w[++count] = $0; next } END { srand(seed); size = 0;
    while (size < n) { line = ""; k = 3 + int(rand() * 10); for (i = 0; i < k; ++i) line = line w[1 + int(rand() * count)] " ";
      print line; size += length(line) + 2 } }' "$work/words" /dev/null
}
for v in 0 1 2 3 4 5 6 7; do  # a few of each kind, so that no two neighbours are the same file
  "$BUILD/viewer-pack" --title "A tour of the viewer" -o "$work/kinds/tour$v.exe" docs/tour.txt
  text 20000 "$v" >"$work/kinds/t20.txt" && "$BUILD/viewer-pack" --title "Twenty $v" -o "$work/kinds/d20_$v.exe" "$work/kinds/t20.txt"
  text 56300 "$v" >"$work/kinds/t58.txt" && "$BUILD/viewer-pack" --title "Fifty-eight $v" -o "$work/kinds/d58_$v.exe" "$work/kinds/t58.txt"
  text 20000 "$((v + 100))" >"$work/kinds/notes$v.txt"
  head -c 30000 /dev/urandom >"$work/kinds/data$v.bin"
  { printf 'MZ'; head -c 40000 /dev/urandom; } >"$work/kinds/prog$v.exe"
done
i=0
while [ "$i" -lt "$INPUTS" ]; do
  v=$((i / 4 % 8)) d="$work/collection/$((i / 500))"
  mkdir -p "$d"
  case $((i % 4)) in
    0) cp "$work/kinds/tour$v.exe" "$d/tour$i.exe" ;;
    1) cp "$work/kinds/d20_$v.exe" "$d/doc$i.exe" ;;
    2) cp "$work/kinds/d58_$v.exe" "$d/doc$i.exe" ;;
    3) case $((i / 4 % 3)) in 0) cp "$work/kinds/notes$v.txt" "$d/notes$i.txt" ;; 1) cp "$work/kinds/data$v.bin" "$d/data$i.bin" ;;
         *) cp "$work/kinds/prog$v.exe" "$d/prog$i.exe" ;; esac ;;
  esac
  i=$((i + 1))
done
documents=$((INPUTS - INPUTS / 4))
cores=$(nproc)

run() {  # run LABEL ARGS...: the seconds a site takes, and documents a second; the seconds to $work/seconds
  local label=$1 start end
  shift
  start=$(date +%s.%N)
  /usr/bin/time -f "%M %U %S" -o "$work/rss" "$BUILD/viewer" --export site "$@" -o "$work/site" "$work/collection" ||
    echo "the run failed: $?"
  end=$(date +%s.%N)
  echo "$end - $start" | bc >"$work/seconds"
  awk -v l="$label" -v s="$start" -v e="$end" -v d="$documents" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
    -v used="$(tail -1 "$work/rss")" \
    'BEGIN { split(used, u, " "); printf "  %-22s %6.2f s %5.0f documents a second, %5.2f ms of processor time each, %4.1f processors busy, %4.1f MB at most (load %s)\n",
      l, e - s, d / (e - s), 1000 * (u[2] + u[3]) / d, (u[2] + u[3]) / (e - s), u[1] / 1024, load }'
}

spin() {  # spin COPIES: the seconds that many copies of a loop of the processor alone take together
  local start end i
  start=$(date +%s.%N)
  for ((i = 0; i < $1; ++i)); do awk 'BEGIN { for (i = 0; i < 2e7; i++) s += i * i }' & done
  wait
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

shards() {  # shards: the seconds that one process a core, each of one thread and its share of the inputs, take
  local start end k
  rm -rf "$work/shards" && mkdir -p "$work/shards"
  find "$work/collection" -type f | sort | awk -v n="$cores" -v d="$work/shards" '{ print > (d "/list" NR % n) }'
  start=$(date +%s.%N)
  for ((k = 0; k < cores; ++k)); do
    xargs -d '\n' -a "$work/shards/list$k" "$BUILD/viewer" --export site -j 1 -o "$work/shards/site$k" &
  done
  wait
  end=$(date +%s.%N)
  rm -rf "$work/shards"
  echo "$end - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.1f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "$INPUTS inputs, $documents of them documents; $cores cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/one" && : >"$work/all" && : >"$work/speedup" && : >"$work/apart" && : >"$work/machine"
for ((round = 1; round <= ROUNDS; ++round)); do
  echo "round $round:"
  rm -rf "$work/site"
  run "1 thread (-j 1)" -j 1
  one=$(cat "$work/seconds") && echo "$one" >>"$work/one"
  rm -rf "$work/site"
  run "$cores threads (default)"
  all=$(cat "$work/seconds") && echo "$all" >>"$work/all"
  echo "$one / $all" | bc -l >>"$work/speedup"
  apart=$(shards) && echo "$one / $apart" | bc -l >>"$work/apart"
  awk -v a="$apart" -v d="$documents" -v c="$cores" -v o="$one" 'BEGIN { printf "  %d processes of 1 thread %5.2f s %5.0f documents a second: %.1fx\n", c, a, d / a, o / a }'
  s1=$(spin 1) sn=$(spin "$cores")
  echo "$cores * $s1 / $sn" | bc -l >>"$work/machine"
  awk -v a="$s1" -v b="$sn" -v c="$cores" 'BEGIN { printf "  the processor alone:   1 copy %.2f s, %d copies %.2f s: %.1fx\n", a, c, b, c * a / b }'
done
spread() { sort -g "$1" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.1f-%.1f", lo, hi }'; }
rate() { sort -g "$1" | awk -v d="$documents" 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.0f-%.0f", d / hi, d / lo }'; }
echo "medians of $ROUNDS rounds:"
echo "  1 thread $(echo "$documents / $(sort -g "$work/one" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" | bc) documents a second ($(rate "$work/one")), $cores threads" \
  "$(echo "$documents / $(sort -g "$work/all" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" | bc) ($(rate "$work/all")): $(median <"$work/speedup")x ($(spread "$work/speedup"))"
echo "  $cores processes of 1 thread: $(median <"$work/apart")x ($(spread "$work/apart"));" \
  "the processor alone: $(median <"$work/machine")x ($(spread "$work/machine"))"
run "again, nothing changed"
bytes=$(du -sb "$work/site" | cut -f1)
echo "site: $((bytes / 1024 / 1024)) MB, $((bytes / documents / 1024)) KB a document:"
for f in archive.html page.html screen.png words.txt; do
  find "$work/site/files" -name "$f" -printf '%s\n' | awk -v f="$f" '{ s += $1; n++ } END { printf "  %-13s %6.1f KB each\n", f, s / n / 1024 }'
done
for f in index.html search.js manifest.json; do
  printf '  %-13s %6.1f KB a document\n' "$f" "$(du -sb "$work/site/$f" | awk -v d="$documents" '{ print $1 / d / 1024 }')"
done

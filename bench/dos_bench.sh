#!/usr/bin/env bash
# The DOS viewer in DOSBox at fixed cycles, for the README's table: start-up, PgDn and Down in
# BIOS and direct mode on Hercules, CGA and VGA at 300 and 3,000 cycles, in emulated time from
# the BIOS tick the test driver records at each key read; the bytes each document carries for
# the viewer; and the host processor DOSBox takes at 50,000 cycles while the viewer waits in each
# of its waits.
#
# usage: bench/dos_bench.sh [BUILD] [SECONDS]   (BUILD: the build tree, build; SECONDS: each
# processor measurement, 10). PACK=path/to/viewer-pack measures the viewer another build packs.
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
SECONDS_EACH=${2:-10}
BIN=$BUILD/tests/dos
PACK=${PACK:-$BUILD/viewer-pack}
REPEAT=3  # runs of each paging case
STARTS=20 # runs that only start: start-up, under a tick at 3,000 cycles, is averaged over the tick's phase
PAGES=10  # PgDn presses a run times
LINES=20  # and Down presses after them
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
source "$(dirname "$0")/../tests/dos/dosbox.sh"
command -v dosbox >/dev/null || { echo "dosbox is not installed (scripts/bootstrap installs it)" >&2; exit 1; }

# A page of prose-like lines, 60 to 79 columns, with a colour change now and then.
for i in $(seq 1 400); do
  line="Line $i of the benchmark document, "
  while ((${#line} < 60 + i % 20)); do line+="words of text "; done
  if ((i % 9 == 0)); then line="~1E$line~1F"; fi
  echo "${line:0:79}"
done >"$WORK/doc.txt"
"$PACK" -o "$WORK/doc.exe" "$WORK/doc.txt"
empty=$WORK/empty.exe
: >"$WORK/empty.txt"
"$PACK" -o "$empty" "$WORK/empty.txt"
carried=$(($(stat -c %s "$empty") - 2))  # all of it but the one table entry of an empty text

keys=$(printf 'PgDn %.0s' $(seq $PAGES))$(printf 'Down %.0s' $(seq $LINES))Esc
CASE_SECONDS=60
declare -A RUNS
for machine in hercules cga svga_s3; do
  for cycles in 300 3000; do
    ids=()
    speed=L video=3
    if ((cycles > 300)); then speed=H; fi
    if [[ $machine == hercules ]]; then video=7; fi
    for r in $(seq $REPEAT); do
      for mode in bios direct; do
        id=$(printf '%s%s%s%d' "${machine:0:1}" "$speed" "${mode:0:1}" "$r" | tr a-z A-Z)
        cp "$WORK/doc.exe" "$WORK/$id.EXE"
        if [[ $mode == direct ]]; then k="s $keys"; else k=$keys; fi
        "$BIN/dos_side" keys "$WORK/$id.KEY" "$video" "$k"
        ids+=("$id")
      done
    done
    for r in $(seq $STARTS); do
      id=$(printf '%s%sS%02d' "${machine:0:1}" "$speed" "$r" | tr a-z A-Z)
      cp "$WORK/doc.exe" "$WORK/$id.EXE"
      "$BIN/dos_side" keys "$WORK/$id.KEY" "$video" "Esc"
      ids+=("$id")
    done
    RUNS[$machine:$cycles]="${ids[*]}"
    CYCLES=$cycles run_batch "$WORK/$machine$cycles" "$machine" "${ids[@]}" &
    PIDS+=($!)
  done
done
for pid in "${PIDS[@]}"; do wait "$pid"; done
PIDS=()

# ticks ID: the tick at each key read, one a line.
ticks() { "$BIN/dos_side" show "$WORK/$1.REC" | sed -n 's/^after [0-9]* keys, tick \([0-9]*\),.*waits for a key$/\1/p'; }
ms() { awk -v t="$1" 'BEGIN { printf "%.0f", t * 1000 * 65536 / 1193182 }'; }  # ticks to milliseconds

echo "| machine | cycles | start-up | PgDn, BIOS | Down, BIOS | PgDn, direct | Down, direct |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for machine in hercules cga svga_s3; do
  for cycles in 300 3000; do
    start=0 starts=0
    declare -A page=() down=()
    for id in ${RUNS[$machine:$cycles]}; do
      mapfile -t t < <(ticks "$id")
      if [[ $id == ??S* ]]; then
        start=$((start + t[0])) starts=$((starts + 1))
        continue
      fi
      first=0
      if [[ $id == ??D? ]]; then first=1; fi  # the S that switches to direct mode is a key read too
      if ((${#t[@]} < first + PAGES + LINES + 1)); then
        echo "$id: ${#t[@]} key reads, no measurement" >&2
        continue
      fi
      m=${id:2:1}
      page[$m]=$((${page[$m]:-0} + t[first + PAGES] - t[first]))
      down[$m]=$((${down[$m]:-0} + t[first + PAGES + LINES] - t[first + PAGES]))
    done
    each() { ms "$(awk -v s="$1" -v n="$2" 'BEGIN { print s / n }')"; }
    name=${machine/svga_s3/VGA}
    name=${name/hercules/Hercules}
    name=${name/cga/CGA}
    echo "| $name | $cycles | $(each $start $starts) ms | $(each ${page[B]} $((REPEAT * PAGES))) ms |" \
      "$(each ${down[B]} $((REPEAT * LINES))) ms | $(each ${page[D]} $((REPEAT * PAGES))) ms |" \
      "$(each ${down[D]} $((REPEAT * LINES))) ms |"
  done
done
echo
echo "bytes each document carries for the DOS viewer: $carried"
echo

# The host processor while the viewer waits, DOSBox at 50,000 cycles on VGA: a key read and the
# wait directive (both inside the BIOS), the timed scroll's wait for its next step (at the end
# of a short document, where no step draws), and its pause.
hz=$(getconf CLK_TCK)
cpu_of() {  # label, DOS folder, program line: the share of a core over SECONDS_EACH
  local label=$1 dir=$2 program=$3
  mkdir -p "$dir/home"
  {
    printf '[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\nmemsize=4\n'
    printf '[cpu]\ncore=normal\ncputype=auto\ncycles=fixed 50000\n[mixer]\nnosound=true\n'
    printf '[speaker]\npcspeaker=false\n[autoexec]\nmount c "%s"\nc:\n%s\n' "$dir" "$program"
  } >"$dir/dosbox.conf"
  HOME=$dir/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy dosbox -conf "$dir/dosbox.conf" -noconsole \
    >"$dir/dosbox.log" 2>&1 &
  local pid=$!
  PIDS=("$pid")
  sleep 3
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$SECONDS_EACH"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  PIDS=()
  awk -v l="$label" -v t=$((after - before)) -v hz="$hz" -v s="$SECONDS_EACH" \
    'BEGIN { printf "| %s | %.0f%% |\n", l, 100 * t / hz / s }'
}
wait_doc() {  # folder, first line
  mkdir -p "$1"
  { echo "$2"; seq 1 5; } >"$1/doc.txt"
  "$PACK" -o "$1/DOC.EXE" "$1/doc.txt"
}
echo "| the viewer waits | host processor |"
echo "|---|---:|"
wait_doc "$WORK/key" "a key read"
cpu_of "for a key" "$WORK/key" "DOC.EXE"
wait_doc "$WORK/wait" "~/W a wait directive"
cpu_of "in a wait directive" "$WORK/wait" "DOC.EXE"
wait_doc "$WORK/timed" "~/S timed scrolling"
cpu_of "for the next step of a timed scroll" "$WORK/timed" "DOC.EXE"
wait_doc "$WORK/pause" "a paused run"
cp "$BIN/testdriver.com" "$WORK/pause/TESTDRV.COM"
"$BIN/dos_side" keys "$WORK/pause/P.KEY" 3 "Ctrl+S Space +60000 Esc"
cpu_of "in the pause of a timed scroll" "$WORK/pause" "TESTDRV DOC.EXE P.KEY P.REC"

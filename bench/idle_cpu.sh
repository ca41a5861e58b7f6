#!/usr/bin/env bash
# Processor time the viewer spends while it waits, in a real terminal (tmux, 80x25):
# a timed-scroll wait at 256 ticks per line, a paused run, and a wait for a key.
# usage: bench/idle_cpu.sh [BUILD] [SECONDS]
set -euo pipefail
BUILD=${1:-build}
SECONDS_EACH=${2:-10}
work=$(mktemp -d)
socket="viewer-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

for i in $(seq 1 500); do echo "line $i"; done >"$work/doc.txt"
"$BUILD/viewer-pack" -o "$work/doc.exe" "$work/doc.txt"
tmux -L "$socket" -f /dev/null new-session -d -s b -x 80 -y 25 "TERM=xterm-256color $BUILD/viewer $work/doc.exe"
pid=$(tmux -L "$socket" display -p -t b '#{pane_pid}')
sleep 0.5
hz=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

measure() {  # label: processor time over SECONDS_EACH seconds, as a share of one core
  local before after
  before=$(cpu)
  sleep "$SECONDS_EACH"
  after=$(cpu)
  awk -v l="$1" -v t=$((after - before)) -v hz="$hz" -v s="$SECONDS_EACH" \
    'BEGIN { printf "%-36s %6.3f s  %5.2f%% of one core\n", l, t / hz, 100 * t / hz / s }'
}

measure "waiting for a key"
tmux -L "$socket" send-keys -t b C-s Delete Delete Delete Delete Delete
sleep 0.3
measure "timed scroll, 256 ticks per line"
tmux -L "$socket" send-keys -t b Space
sleep 0.3
measure "timed scroll, paused"

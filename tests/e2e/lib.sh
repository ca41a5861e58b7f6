# Helpers for end-to-end tests: the real binaries in a real terminal (tmux, 80x25).
# Each test runs on a tmux server of its own, so tests may run side by side.
set -euo pipefail

BUILD=$(cd "${BUILD:?set BUILD to the build directory}" && pwd)
WORK=$(mktemp -d)
SOCKET="viewer-e2e-$$-0"
STARTS=0
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null || true; rm -rf "$WORK"' EXIT

fail() {
  tmux -L "$SOCKET" capture-pane -p -t e2e >&2 2>/dev/null || true
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tmux -L "$SOCKET" capture-pane -p -t e2e 2>/dev/null >&2 || true
  exit 1
}

# start WIDTH HEIGHT COMMAND...: runs COMMAND in a fresh terminal; its exit status lands in $WORK/status.
start() {
  local width=$1 height=$2
  shift 2
  # A fresh server for each start: one still shutting down may not be reused.
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  STARTS=$((STARTS + 1))
  SOCKET="viewer-e2e-$$-$STARTS"
  rm -f "$WORK/status"
  tmux -L "$SOCKET" -f /dev/null new-session -d -s e2e -x "$width" -y "$height" \
    "cd '$PWD'; TERM=${E2E_TERM:-tmux-256color} $*; echo \$? >'$WORK/status'; sleep 60"
  tmux -L "$SOCKET" set-option -t e2e status off >/dev/null
}

keys() { tmux -L "$SOCKET" send-keys -t e2e "$@"; }
screen() { tmux -L "$SOCKET" capture-pane -p -t e2e; }
screen_colours() { tmux -L "$SOCKET" capture-pane -p -e -N -t e2e; }
row() { screen | sed -n "$(($1 + 1))p"; }
cursor() { tmux -L "$SOCKET" display -p -t e2e '#{cursor_x},#{cursor_y}'; }

# wait_for TEXT: until the screen shows TEXT (10 s at most, for loaded machines).
wait_for() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen never showed: $1"
}

# wait_row N TEXT: until row N holds TEXT (10 s at most).
wait_row() {
  for _ in $(seq 200); do
    [[ $(row "$1") == *"$2"* ]] && return 0
    sleep 0.05
  done
  fail "row $1 never showed: $2"
}

# wait_exit: until the program has ended; prints its exit status.
wait_exit() {
  for _ in $(seq 200); do
    [[ -s $WORK/status ]] && { cat "$WORK/status"; return 0; }
    sleep 0.05
  done
  fail "the program did not end"
}

# program_pid NAME: the process called NAME that runs in this test's terminal.
program_pid() {
  local pane
  pane=$(tmux -L "$SOCKET" display -p -t e2e '#{pane_pid}')
  ps -e -o pid=,ppid=,comm= | awk -v pane="$pane" -v name="$1" '
    { parent[$1] = $2; comm[$1] = $3 }
    END {
      for (p in comm) if (comm[p] == name)
        for (q = p; q > 1; q = parent[q]) if (q == pane) { print p; exit }
    }'
}

# settle: lets the program draw after the keys it was sent.
settle() { sleep "${1:-0.3}"; }

expect_eq() { [[ $1 == "$2" ]] || fail "$3: got '$1', expected '$2'"; }
expect_match() { [[ $1 == *"$2"* ]] || fail "$3: '$1' does not hold '$2'"; }

pass() { echo "PASS: $(basename "$0")"; }

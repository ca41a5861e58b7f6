#!/usr/bin/env bash
# The DOS build in DOSBox and the Linux build on the same documents and keys, screen by screen.
#
# Environment: BUILD (the build tree), DOS_TEST_BIN (where dos_side and the .com files are),
# DOS_RANDOM (random cases, 300), DOS_SEED (1), DOS_ONLY (run only cases whose name holds it),
# DOS_CASE_SECONDS (a case that takes longer has hung, 20), DOS_BATCHES (DOSBox runs side by
# side, 2), DOS_KEEP=1 (keep the work folder and say where), DOS_LINUX_ONLY=1 (run only the
# Linux half, as the sanitizer build does).
set -euo pipefail

BUILD=$(cd "${BUILD:?set BUILD to the build directory}" && pwd)
BIN=${DOS_TEST_BIN:-$BUILD/tests/dos}
RANDOM_CASES=${DOS_RANDOM:-300}
SEED=${DOS_SEED:-1}
CASE_SECONDS=${DOS_CASE_SECONDS:-20}
BATCHES=${DOS_BATCHES:-2}
WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ ${DOS_KEEP:-} == 1 ]]; then echo "work folder: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

started=$SECONDS

"$BIN/dos_side" prepare "$WORK" --random "$RANDOM_CASES" --seed "$SEED" ${DOS_ONLY:+--only "$DOS_ONLY"}
declare -A MACHINE WRITES
IDS=()
while IFS=$'\t' read -r id name machine title writes runs; do
  "$BUILD/viewer-pack" --title "$title" -o "$WORK/$id.EXE" "$WORK/$id.TXT" >/dev/null
  IDS+=("$id")
  MACHINE[$id]=$machine
  WRITES[$id]=$writes
done <"$WORK/manifest.tsv"

"$BIN/dos_side" linux "$WORK"
if [[ ${DOS_LINUX_ONLY:-} == 1 ]]; then
  echo "dos side by side: the Linux half of ${#IDS[@]} cases in $((SECONDS - started)) s"
  exit 0
fi
command -v dosbox >/dev/null || { echo "dosbox is not installed (scripts/bootstrap installs it)" >&2; exit 1; }

# run_batch FOLDER MACHINE ID...: the cases one after another in one DOSBox, in FOLDER. A case
# that writes no record within CASE_SECONDS has hung: it is marked, DOSBox is stopped, and the
# cases after it go on in a new DOSBox.
run_batch() {
  local dir=$1 machine=$2
  shift 2
  local ids=("$@")
  mkdir -p "$dir/home"
  cp "$BIN/testdriver.com" "$dir/TESTDRV.COM"
  cp "$BIN/testtail.com" "$dir/TAIL.COM"
  while ((${#ids[@]})); do
    local id
    for id in "${ids[@]}"; do ln -f "$WORK/$id.EXE" "$WORK/$id.KEY" "$dir/"; done
    {
      printf '[sdl]\noutput=surface\n[dosbox]\nmachine=%s\nmemsize=4\n' "$machine"
      printf '[cpu]\ncore=normal\ncputype=auto\ncycles=fixed 50000\n'
      printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n'
      printf '[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n'
      printf '[joystick]\njoysticktype=none\n[serial]\nserial1=disabled\nserial2=disabled\n'
      printf '[autoexec]\nmount c "%s"\nc:\nset COMSPEC=C:\\TAIL.COM\n' "$dir"
      for id in "${ids[@]}"; do
        printf 'TESTDRV %s.EXE %s.KEY %s.REC\nif exist TAIL.OUT ren TAIL.OUT %s.TAL\n' "$id" "$id" "$id" "$id"
      done
      printf 'exit\n'
    } >"$dir/dosbox.conf"
    HOME=$dir/home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      dosbox -conf "$dir/dosbox.conf" -noconsole >"$dir/dosbox.log" 2>&1 &
    local pid=$! done=0 last=$SECONDS
    while kill -0 "$pid" 2>/dev/null; do
      sleep 0.2
      local now_done=0
      for id in "${ids[@]}"; do
        if [[ -e $dir/$id.REC ]]; then now_done=$((now_done + 1)); fi
      done
      if ((now_done != done)); then done=$now_done last=$SECONDS; fi
      if ((SECONDS - last > CASE_SECONDS)); then
        kill "$pid" 2>/dev/null || true
        break
      fi
    done
    wait "$pid" 2>/dev/null || true
    local rest=() hung=0
    for id in "${ids[@]}"; do
      if ((hung)); then
        rest+=("$id")
      elif [[ ! -e $dir/$id.REC ]]; then
        touch "$WORK/$id.HUNG"
        hung=1
      fi
    done
    ids=("${rest[@]}")
  done
  for f in "$dir"/*.REC "$dir"/*.TAL; do
    if [[ -e $f ]]; then mv "$f" "$WORK/"; fi
  done
}

# The cases of each machine, dealt out to BATCHES DOSBox runs at once.
declare -A GROUP
for id in "${IDS[@]}"; do
  m=${MACHINE[$id]}
  all=${GROUP[$m]:-}
  n=$(((${#all} / 5) % BATCHES))  # IDs are 4 characters and a space each
  GROUP[$m:$n]="${GROUP[$m:$n]:-}$id "
  GROUP[$m]="$all$id "
done
b=0
for key in "${!GROUP[@]}"; do
  [[ $key == *:* ]] || continue
  b=$((b + 1))
  read -ra ids <<<"${GROUP[$key]}"
  run_batch "$WORK/batch$b" "${key%%:*}" "${ids[@]}" &
  PIDS+=($!)
done
for pid in "${PIDS[@]}"; do wait "$pid"; done
PIDS=()
# What T wrote stays in the batch's folder; it is compared from there.
for dir in "$WORK"/batch*; do
  for id in "${IDS[@]}"; do
    w=${WRITES[$id]}
    if [[ -n $w && -e $dir/$w ]]; then mv "$dir/$w" "$WORK/$w"; fi
  done
done

status=0
"$BIN/dos_side" compare "$WORK" || status=$?
echo "dos side by side: ${#IDS[@]} cases in $((SECONDS - started)) s"
exit $status

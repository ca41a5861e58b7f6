#!/usr/bin/env bash
# The DOS build in DOSBox and the Linux build on the same documents and keys, screen by screen.
#
# Environment: BUILD (the build tree), DOS_TEST_BIN (where dos_side and the .com files are),
# DOS_RANDOM (random cases, 400), DOS_SEED (1), DOS_ONLY (run only cases whose name holds it),
# DOS_CASE_SECONDS (a case that takes longer has hung, 20), DOS_BATCHES (DOSBox runs side by
# side, 2), DOS_KEEP=1 (keep the work folder and say where), DOS_LINUX_ONLY=1 (run only the
# Linux half, as the sanitizer build does).
set -euo pipefail

BUILD=$(cd "${BUILD:?set BUILD to the build directory}" && pwd)
BIN=${DOS_TEST_BIN:-$BUILD/tests/dos}
RANDOM_CASES=${DOS_RANDOM:-400}
SEED=${DOS_SEED:-1}
CASE_SECONDS=${DOS_CASE_SECONDS:-20}
BATCHES=${DOS_BATCHES:-2}
WORK=$(mktemp -d)
PIDS=()
source "$(dirname "$0")/dosbox.sh"
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ ${DOS_KEEP:-} == 1 ]]; then echo "work folder: $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

started=$SECONDS

"$BIN/dos_side" prepare "$WORK" --random "$RANDOM_CASES" --seed "$SEED" ${DOS_ONLY:+--only "$DOS_ONLY"}
declare -A MACHINE WRITES
IDS=()
while IFS=$'\t' read -r id name machine title writes _; do
  "$BUILD/viewer-pack" --title "$title" -o "$WORK/$id.EXE" "$WORK/$id.TXT" >/dev/null
  IDS+=("$id")
  MACHINE[$id]=$machine
  WRITES[$id]=$writes
done <"$WORK/manifest.tsv"
"$BIN/dos_side" patch "$WORK"

"$BIN/dos_side" linux "$WORK"
if [[ ${DOS_LINUX_ONLY:-} == 1 ]]; then
  echo "dos side by side: the Linux half of ${#IDS[@]} cases in $((SECONDS - started)) s"
  exit 0
fi
command -v dosbox >/dev/null || { echo "dosbox is not installed (scripts/bootstrap installs it)" >&2; exit 1; }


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

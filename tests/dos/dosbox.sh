# DOSBox for the DOS tests: runs cases through the test driver, headless, each case timed.
# Needs WORK (the folder of the cases), BIN (where testdriver.com and testtail.com are) and
# CASE_SECONDS; CYCLES sets DOSBox's fixed speed (50000, some 25 MHz 386).

# run_batch FOLDER MACHINE ID...: the cases one after another in one DOSBox, in FOLDER: each
# ID.EXE (or ID.COM) of $WORK on ID.KEY into ID.REC, with COMSPEC the stand-in TAIL.COM, whose
# TAIL.OUT becomes ID.TAL. The files ID.FIL names come from $WORK/files, the DOS commands of
# ID.BEF and ID.AFT run before and after the case, and the files ID.KPT names go to $WORK/kept. A case that writes no record within CASE_SECONDS has hung: it gets
# $WORK/ID.HUNG, DOSBox is stopped, and the cases after it go on in a new DOSBox. The records
# and tails end up in $WORK.
run_batch() {
  local dir=$1 machine=$2
  shift 2
  local ids=("$@") hangs=0
  mkdir -p "$dir/home"
  cp "$BIN/testdriver.com" "$dir/TESTDRV.COM"
  cp "$BIN/testtail.com" "$dir/TAIL.COM"
  while ((${#ids[@]})); do
    local id f
    for id in "${ids[@]}"; do
      # A copy, not a link: what the program does to its own file stays in the folder.
      for f in "$WORK/$id.EXE" "$WORK/$id.COM" "$WORK/$id.KEY"; do
        if [[ -e $f ]]; then cp "$f" "$dir/"; fi
      done
      if [[ -e $WORK/$id.FIL ]]; then
        while read -r name; do cp "$WORK/files/$name" "$dir/"; done <"$WORK/$id.FIL"
      fi
    done
    {
      printf '[sdl]\noutput=surface\n[dosbox]\nmachine=%s\nmemsize=4\n' "$machine"
      printf '[cpu]\ncore=normal\ncputype=auto\ncycles=fixed %s\n' "${CYCLES:-50000}"
      printf '[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n'
      printf '[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\nmididevice=none\n'
      printf '[joystick]\njoysticktype=none\n[serial]\nserial1=disabled\nserial2=disabled\n'
      # DOSBox keeps at most 4 KB of autoexec, so the cases go in a batch file of their own.
      printf '[autoexec]\nmount c "%s"\nc:\nset COMSPEC=C:\\TAIL.COM\nRUN.BAT\n' "$dir"
    } >"$dir/dosbox.conf"
    for id in "${ids[@]}"; do
      local program=$id.EXE
      if [[ -e $WORK/$id.COM ]]; then program=$id.COM; fi
      if [[ -e $WORK/$id.BEF ]]; then cat "$WORK/$id.BEF"; fi
      printf 'TESTDRV %s %s.KEY %s.REC\r\nif exist TAIL.OUT ren TAIL.OUT %s.TAL\r\n' "$program" "$id" "$id" "$id"
      if [[ -e $WORK/$id.AFT ]]; then cat "$WORK/$id.AFT"; fi
    done >"$dir/RUN.BAT"
    printf 'exit\r\n' >>"$dir/RUN.BAT"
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
        echo "the DOS run did not end within $CASE_SECONDS s: DOSBox was stopped" >"$WORK/$id.HUNG"
        hung=1 hangs=$((hangs + 1))
      fi
    done
    if ((hangs >= 5 && ${#rest[@]})); then  # the DOS program is broken: spare the time
      for id in "${rest[@]}"; do echo "not run: 5 cases before it did not end" >"$WORK/$id.HUNG"; done
      rest=()
    fi
    ids=("${rest[@]}")
  done
  for f in "$dir"/*.REC "$dir"/*.TAL; do
    if [[ -e $f ]]; then mv "$f" "$WORK/"; fi
  done
  for id in "$@"; do
    if [[ -e $WORK/$id.KPT ]]; then
      mkdir -p "$WORK/kept"
      while IFS=$'\t' read -r name _; do
        if [[ -e $dir/$name ]]; then mv "$dir/$name" "$WORK/kept/"; fi
      done <"$WORK/$id.KPT"
    fi
  done
}

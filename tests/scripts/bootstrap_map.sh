#!/usr/bin/env bash
# scripts/bootstrap's package map: each command or path it looks for that is on this machine
# belongs, by dpkg's own record, to the package the script installs for it. A wrong package
# installs without the file, and then the build stops on the missing file.
set -euo pipefail
bootstrap="$(dirname "$0")/../../scripts/bootstrap"
command -v dpkg-query >/dev/null || { echo "SKIP: no dpkg on this machine"; exit 77; }

# owners PATH: the packages dpkg records for PATH, or for the other spelling of it on a
# merged-/usr system (a package may ship /bin/ps that PATH finds as /usr/bin/ps).
owners() {
  local path=$1 other
  case $path in
    /usr/bin/* | /usr/sbin/* | /usr/lib/*) other=${path#/usr} ;;
    /bin/* | /sbin/* | /lib/*) other=/usr$path ;;
    *) other=$path ;;
  esac
  for p in "$path" "$other"; do
    # "pkg1:amd64, pkg2: /path": the packages before the last ": ", without architectures.
    { dpkg-query -S "$p" 2>/dev/null || true; } | sed 's/: [^:]*$//; s/, /\n/g' | sed 's/:.*//'
  done | sort -u
}

# files WHAT: the files that stand for WHAT on this machine: a command's path and, when it is
# a link (an alternative, a compiler's versioned name), the path it leads to.
files() {
  if [[ $1 == /* ]]; then
    compgen -G "$1" || true
  else
    local path
    path=$(command -v "$1" 2>/dev/null) || return 0
    echo "$path"
    [[ -L $path ]] && readlink -f "$path"
  fi
}

# provides OWNER PACKAGE: whether OWNER declares that it provides PACKAGE (an npm bundled with
# another build of nodejs, say), which apt then takes as PACKAGE installed.
provides() {
  local list
  list=$(dpkg-query -W -f='${Provides}' "$1" 2>/dev/null | sed 's/ *([^)]*)//g; s/, */\n/g')
  [[ $'\n'$list$'\n' == *$'\n'"$2"$'\n'* ]]
}

checked=0 failures=0
while IFS= read -r need; do
  what=${need%%:*} package=${need#*:}
  mapfile -t paths < <(files "$what")
  ((${#paths[@]})) || continue  # not on this machine: nothing to check
  found=false known=false
  for path in "${paths[@]}"; do
    all=$(owners "$path")
    [[ -n $all ]] && known=true
    [[ $'\n'$all$'\n' == *$'\n'"$package"$'\n'* ]] && found=true
    for owner in $all; do provides "$owner" "$package" && found=true; done
  done
  if ! $known; then
    echo "note: ${paths[0]} ($what) comes from no package here (built by hand?); not checked"
  elif $found; then
    checked=$((checked + 1))
  else
    echo "FAIL: scripts/bootstrap installs $package for $what, but dpkg says ${paths[0]} comes from: $(owners "${paths[0]}" | tr '\n' ' ')" >&2
    failures=$((failures + 1))
  fi
done < <("$bootstrap" --map test)

((checked + failures)) || { echo "FAIL: scripts/bootstrap --map test printed nothing present here" >&2; exit 1; }
((failures == 0)) || exit 1
echo "PASS: $checked entries of scripts/bootstrap belong to the packages it names"

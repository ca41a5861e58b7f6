#!/usr/bin/env bash
# The markup reader sits low in the tree: it includes nothing of the other rooms, and the converter
# and the whole-document exports read the markup through it, never through the renderer or the
# rooms above it (which would make viewer-pack and the web room link the renderer).
set -uo pipefail
root="$(dirname "$0")/../.."
fail=0
includes() { grep -rnE '^#include "' "$root/$1" --include='*.cpp' --include='*.h'; }

if includes src/markup | grep -vE '#include "markup/'; then
  echo "src/markup includes another room's header"
  fail=1
fi
for room in pack web/export; do
  if includes $room | grep -E '#include "(render|frame|viewer|locate|input|output|terminal|main)/'; then
    echo "$room includes the renderer or a room above it"
    fail=1
  fi
done
exit $fail

#!/usr/bin/env bash
# The layer check itself: it passes a tree whose includes point down and fails
# one with an include from a folder above or beside, a flat engine file or an
# include from the library.
set -euo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tree() {
  rm -rf "$work/engine"
  mkdir -p "$work/engine/core" "$work/engine/io" "$work/engine/fat" "$work/engine/output" "$work/engine/recovery"
  printf '#pragma once\n' > "$work/engine/core/a.h"
  printf '#include "engine/core/a.h"\n#include "platform/pause_gate.h"\n' > "$work/engine/io/b.cpp"
  printf '#include "engine/io/b.h"\n#include "engine/fat/c.h"\n' > "$work/engine/fat/c.cpp"
}

expect() {
  local want="$1" what="$2"
  local got=0
  bash "$check" "$work/engine" >/dev/null 2>&1 || got=$?
  if [[ "$got" != "$want" ]]; then
    echo "FAIL: $what: exit $got, expected $want" >&2
    exit 1
  fi
  echo "PASS: $what"
}

tree
expect 0 "includes pointing down"
tree
printf '#include "engine/fat/c.h"\n' >> "$work/engine/io/b.cpp"
expect 1 "io includes from fat"
tree
printf '#include "engine/recovery/d.h"\n' > "$work/engine/output/e.cpp"
expect 1 "output includes from recovery beside it"
tree
printf '#include "engine/core/a.h"\n' > "$work/engine/flat.cpp"
expect 1 "an engine file outside the folders"
tree
printf '#include "library/vfile.h"\n' > "$work/engine/core/f.cpp"
expect 1 "the engine includes the library"
tree
mkdir -p "$work/engine/extra" && printf '\n' > "$work/engine/extra/g.cpp"
expect 1 "a folder with no place in the layers"
echo "6 passed, 0 failed"

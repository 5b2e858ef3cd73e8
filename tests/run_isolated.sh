#!/usr/bin/env bash
# Runs one test executable with a throw-away HOME and XDG folders, so that no
# test reads or writes the real user's files, and without a display.
#   run_isolated.sh [--display] TEST [ARGS...]
# --display runs it on a virtual X display of its own (xvfb-run, the xcb
# platform) instead, for tests that take screenshots.
set -euo pipefail
display=0
if [[ "${1:-}" == --display ]]; then
  display=1
  shift
fi
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tw-test.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_STATE_HOME="$scratch/state"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/runtime"
export TMPDIR="$scratch/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" \
         "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A fixed build date in the caller's environment would make the card-image
# tools stamp every file with it.
unset DISPLAY WAYLAND_DISPLAY SOURCE_DATE_EPOCH
# The same language whoever runs the tests; a test that wants another sets it.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
if ((display)); then
  export QT_QPA_PLATFORM=xcb
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
else
  export QT_QPA_PLATFORM=offscreen
  "$@"
fi

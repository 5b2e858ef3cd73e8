#!/usr/bin/env bash
# Runs one test executable with a throw-away HOME and XDG folders, so that no
# test reads or writes the real user's files, and without a display.
#   run_isolated.sh [--display] [--only F,G... | --except F,G...] TEST [ARGS...]
# --display runs it on a virtual X display of its own (Xvfb, the xcb
# platform) instead, for tests that take screenshots.
# --only runs only the named test functions, --except all the others: ctest
# runs a long test program as several tests side by side this way.
set -euo pipefail
display=0
only=""
except=""
while (($#)); do
  case "$1" in
    --display) display=1; shift ;;
    --only) only="$2"; shift 2 ;;
    --except) except="$2"; shift 2 ;;
    *) break ;;
  esac
done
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
export QT_QPA_PLATFORM=offscreen

test_program="$1"
shift
functions=()
if [[ -n $only ]]; then
  IFS=, read -r -a functions <<<"$only"
elif [[ -n $except ]]; then
  # Every test function the program has ("name()" a line), less the named.
  while IFS= read -r line; do
    name="${line%()}"
    [[ -n $name && ",$except," != *",$name,"* ]] && functions+=("$name")
  done < <("$test_program" -functions)
  if ((${#functions[@]} == 0)); then
    echo "run_isolated.sh: no test function is left besides $except" >&2
    exit 1
  fi
fi

if ((display)); then
  # The server picks a free display number itself and writes it to fd 3
  # once it accepts clients, so that display tests can run side by side.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xvfb=$!
  # set -e holds in the trap too: a server that is already gone must
  # neither keep the scratch folder nor change the test's status.
  trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
  # A whole line, the number and its newline, once the server is up.
  number=""
  for _ in $(seq 300); do
    read -r number <"$scratch/display" && break
    number=""
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z $number ]]; then
    echo "run_isolated.sh: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$number"
  export QT_QPA_PLATFORM=xcb
fi
"$test_program" "$@" "${functions[@]}"

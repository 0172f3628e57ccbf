#!/usr/bin/env bash
# Runs a command on a virtual screen: Xvfb with the openbox window manager, both from
# Debian (scripts/packages.sh). The tests of real top-level windows (ctest label
# "display") run this way in scripts/test.sh; every other test needs no screen.
#
#     bash scripts/with-display.sh <command> [args...]
#
# The command sees DISPLAY and QUENDAL_REQUIRE_DISPLAY=1 (a display test that finds
# no screen then fails instead of skipping). Xvfb and openbox end with it.
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: $0 <command> [args...]" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""

stop() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display number itself and writes it to the descriptor.
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!

for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!

# The window manager is up once it has announced itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    kill -0 "$wm_pid" 2>/dev/null || { cat "$work/openbox.log" >&2; echo "openbox did not start" >&2; exit 1; }
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" \
    || { echo "openbox did not take the screen" >&2; exit 1; }

status=0
QUENDAL_REQUIRE_DISPLAY=1 "$@" || status=$?
exit $status

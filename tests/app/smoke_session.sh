#!/bin/sh
# Runs inside xvfb-run: starts the real program with its own settings home,
# takes two screenshots a second apart once its window is up, closes it through
# File > Exit, and leaves what it saw in OUT for the smoke test to check.
#   smoke_session.sh BRIMORA OUT
set -u
exe=$1
out=$2
mkdir -p "$out/config"

XDG_CONFIG_HOME="$out/config" QT_QPA_PLATFORM=xcb "$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!

# The window is up once it is mapped with its title (generous: a sanitizer
# build on a machine busy with the rest of the suite starts slowly).
wid=$(timeout 90 xdotool search --sync --onlyvisible --name '^Brimora$' | head -n 1)
if [ -z "$wid" ]; then
    echo "no window" >"$out/failure"
    kill "$pid" 2>/dev/null
    exit 0
fi
xwininfo -id "$wid" >"$out/geometry"

# Let the game run: a generation every 400 ms, the panes every 200 ms.
sleep 1
import -window root "$out/first.png"
sleep 1
import -window root "$out/second.png"

# File > Exit from the keyboard (there is no window manager to ask); tried
# again when a busy machine was slow to open the menu.
status=timeout
for attempt in 1 2 3; do
    xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid" 2>/dev/null
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key x
    for _ in $(seq 1 50); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            break 2
        fi
        sleep 0.1
    done
done
if [ "$status" = timeout ]; then
    kill "$pid" 2>/dev/null
fi
echo "$status" >"$out/exit"

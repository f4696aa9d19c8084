#!/usr/bin/env bash
# The desktop player in a real window under Xvfb: it reaches the start window and a tap on the
# first level's door (sent by xdotool as a mouse click) opens level 1.
#   tests/desktop/play_opens_level1.sh <path to quelt>
set -euo pipefail
player=${1:?usage: play_opens_level1.sh <path to quelt>}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'kill "$xvfb" "$game" 2>/dev/null || true; rm -rf "$work"' EXIT

# A display number nobody holds.
for n in $(shuf -i 90-600 -n 40); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 800x1100x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display SDL_AUDIODRIVER=dummy QUELT_DATA_DIR="$work/data"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$player" --events >"$work/events" 2>"$work/log" &
game=$!
wait_for() {  # an event-log line containing $1, within 15 s
  for _ in $(seq 150); do grep -q "$1" "$work/events" && return 0; sleep 0.1; done
  echo "no $1 in:"; cat "$work/events" "$work/log"; return 1
}
wait_for '"name":"Window_Start"'
sleep 0.5
window=$(xdotool search --sync --name Quelt | head -n 1)
# The first level's door, in the 540 x 960 window.
xdotool mousemove --window "$window" 176 360 click 1
wait_for '"event":"level_opened".*"level":0'
wait_for '"name":"Window_Game"'
echo "the start window appeared and the tap opened level 1"

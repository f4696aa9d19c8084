#!/usr/bin/env bash
# The desktop player in a real window under Xvfb: it reaches the start window, the whole window is
# on the screen, and a tap on the first level's door (sent by xdotool as a mouse click) opens level 1.
#   tests/desktop/play_opens_level1.sh <path to quelt> [SCREEN [SIZE DOOR_X DOOR_Y]]
# SCREEN is the virtual desktop (default 800x1100); SIZE the player's --size (default its own
# 540x960); DOOR_X and DOOR_Y where the first door is, as fractions of the window (it may be
# scaled down to fit the desktop, so the click is placed from the window's real size).
set -euo pipefail
player=${1:?usage: play_opens_level1.sh <path to quelt> [SCREEN [SIZE DOOR_X DOOR_Y]]}
screen=${2:-800x1100}
size=${3:-}
door_x=${4:-0.326}
door_y=${5:-0.375}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'kill "$xvfb" "$game" 2>/dev/null || true; rm -rf "$work"' EXIT

# A display number nobody holds.
for n in $(shuf -i 90-600 -n 40); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display SDL_AUDIODRIVER=dummy QUELT_DATA_DIR="$work/data"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

args=(--events)
[[ -n "$size" ]] && args+=(--size "$size")
"$player" "${args[@]}" >"$work/events" 2>"$work/log" &
game=$!
wait_for() {  # an event-log line containing $1, within 15 s
  for _ in $(seq 150); do grep -q "$1" "$work/events" && return 0; sleep 0.1; done
  echo "no $1 in:"; cat "$work/events" "$work/log"; return 1
}
wait_for '"name":"Window_Start"'
window=$(xdotool search --sync --onlyvisible --name Quelt | head -n 1)

# The whole window on the screen.
eval "$(xdotool getwindowgeometry --shell "$window")"
sw=${screen%x*} sh=${screen#*x}
echo "window at ${X},${Y} size ${WIDTH}x${HEIGHT} on a ${sw}x${sh} screen"
if (( X < 0 || Y < 0 || X + WIDTH > sw || Y + HEIGHT > sh )); then
  echo "the window does not fit on the screen"; exit 1
fi
if [[ -n "$size" ]]; then
  # The window keeps the phone's shape (to a pixel of rounding).
  gw=${size%x*} gh=${size#*x}
  if (( (WIDTH * gh - HEIGHT * gw) * (WIDTH * gh - HEIGHT * gw) > (gh + gw) * (gh + gw) )); then
    echo "the window is ${WIDTH}x${HEIGHT}, not the shape of ${size}"; exit 1
  fi
fi

# The first level's door.
read -r cx cy < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v fx="$door_x" -v fy="$door_y" \
  'BEGIN { printf "%d %d\n", w * fx, h * fy }')
# A click while the start window is still coming in is swallowed by the input cover: on a busy
# machine the first frames come late, so the tap is repeated until the level opens (or 15 s).
for _ in $(seq 10); do
  xdotool mousemove --window "$window" "$cx" "$cy" click 1
  for _ in $(seq 15); do grep -q '"event":"level_opened"' "$work/events" && break 2; sleep 0.1; done
done
wait_for '"event":"level_opened".*"level":0'
wait_for '"name":"Window_Game"'
if grep -q '^\[log\]' "$work/log"; then
  echo "routine log lines on stderr without --verbose:"; cat "$work/log"; exit 1
fi
echo "the start window appeared and the tap opened level 1"

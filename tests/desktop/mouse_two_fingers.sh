#!/usr/bin/env bash
# The desktop player in a real window under Xvfb: levels 4 and 6, which need two fingers at once,
# won with the mouse alone (sent by xdotool). The right button pulls with a pinned finger that
# stays down, the left button is the other finger, and a right-click on the pinned finger lifts it.
#   tests/desktop/mouse_two_fingers.sh <path to quelt>
set -euo pipefail
player=${1:?usage: mouse_two_fingers.sh <path to quelt>}
for tool in Xvfb xdotool base64; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb="" game=""
trap 'kill $xvfb $game 2>/dev/null || true; rm -rf "$work"' EXIT

# A display number nobody holds.
for n in $(shuf -i 90-600 -n 40); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 800x1100x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display SDL_AUDIODRIVER=dummy
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

wait_for() {  # an event-log line matching $1, within 15 s
  for _ in $(seq 150); do grep -q "$1" "$work/events" && return 0; sleep 0.1; done
  echo "no $1 in:"; cat "$work/events" "$work/log"; return 1
}

# Points are in the 1080 x 1920 reference layout, y down from the top; the window shows it scaled.
window="" scale=""
px() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s + 0.5 }'; }
to() { xdotool mousemove --window "$window" "$(px "$1")" "$(px "$2")"; sleep 0.05; }
# A press at ($2, $3) with button $1, moved in ten steps to ($4, $5); still held.
drag() {
  to "$2" "$3"
  xdotool mousedown "$1"
  sleep 0.05
  for i in $(seq 10); do
    to "$(awk -v a="$2" -v b="$4" -v i="$i" 'BEGIN { print a + (b - a) * i / 10 }')" \
       "$(awk -v a="$3" -v b="$5" -v i="$i" 'BEGIN { print a + (b - a) * i / 10 }')"
  done
  sleep 0.1
}
up() { xdotool mouseup "$1"; sleep 0.1; }
right_click() { to "$1" "$2"; xdotool click 3; sleep 0.1; }

# A fresh game with levels 1 to 7 open, on level $1's row of the start window (the list dragged up
# by $2 reference pixels first).
start_level() {
  rm -rf "$work/data" && mkdir -p "$work/data"
  # The save file: a byte-order mark, then Base64 of the save's JSON.
  { printf '\xef\xbb\xbf'; printf '{"keys":["LevelMax"],"values":[{"Data":["6"]}]}' | base64 -w0; } >"$work/data/GameGlobal"
  : >"$work/events"
  QUELT_DATA_DIR="$work/data" "$player" --events >"$work/events" 2>"$work/log" &
  game=$!
  wait_for '"name":"Window_Start"'
  window=$(xdotool search --sync --onlyvisible --name Quelt | head -n 1)
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  scale=$(awk -v w="$WIDTH" 'BEGIN { print w / 1080 }')
  # The level list: rows of 200 with 24 between, the first centred 704 from the top.
  local y=$((704 + 224 * $1 - $2))
  ((y <= 1560)) || y=1560  # the list shows down to 1610: aim at the row's part above that
  if (($2 > 0)); then
    drag 1 344 1500 344 $((1500 - $2))
    sleep 0.4  # held still, so the list does not coast on
    up 1
    sleep 0.5
  fi
  to 344 "$y"
  # Repeated while the start window still takes no input (its first frames come late on a busy
  # machine), until the level opens.
  for _ in $(seq 10); do
    xdotool click 1
    for _ in $(seq 15); do grep -q '"event":"level_opened"' "$work/events" && break 2; sleep 0.1; done
  done
  wait_for "\"event\":\"level_opened\".*\"level\":$1"
  wait_for '"event":"window_closed".*"name":"Window_Start"'
  sleep 0.5
}

stop_game() {
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=""
}

# The levels move their ropes and shutters by the pointer's travel in screen pixels, so on a
# window smaller than the reference a pull takes more reference units of mouse travel.
travel() { awk -v d="$1" -v s="$scale" 'BEGIN { printf "%d", d / s + 0.5 }'; }

# Level 4: the ropes at x 240, 540, 840, their grips 1314 from the top, pulled down 220 pixels.
rope_x=(0 240 540 840)
pull_and_let() {  # one rope, with the left button
  drag 1 "${rope_x[$1]}" 1314 "${rope_x[$1]}" "$pulled"
  up 1
  sleep 0.7  # back at rest
}
pair() {  # rope $2 held by a pinned finger while the left button pulls and lets go of rope $1
  drag 3 "${rope_x[$2]}" 1314 "${rope_x[$2]}" "$pulled"
  up 3
  drag 1 "${rope_x[$1]}" 1314 "${rope_x[$1]}" "$pulled"
  up 1
  right_click "${rope_x[$2]}" "$pulled"
  sleep 0.7
}
start_level 4 0
pulled=$((1314 + $(travel 220)))
pull_and_let 2
pull_and_let 1
pair 1 3
pair 3 2
wait_for '"event":"success"'
if grep -q '"event":"failure"' "$work/events"; then echo "level 4 failed:"; cat "$work/events"; exit 1; fi
stop_game
echo "level 4 won with the mouse alone"

# Level 6: the top shutter (grip 897 from the top) held shut by a pinned finger, the bottom one
# (1683) pushed up by the left button, 330 pixels each; letting go of it with both shut contains
# the blast.
start_level 6 500  # the list holds the seven unlocked rows: it scrolls a little over 500
shut=$(travel 330)
drag 3 540 897 540 $((897 + shut))
up 3
drag 1 540 1683 540 $((1683 - shut))
up 1
wait_for '"event":"success"'
right_click 540 $((897 + shut))
if grep -q '"event":"failure"' "$work/events"; then echo "level 6 failed:"; cat "$work/events"; exit 1; fi
stop_game
echo "level 6 won with the mouse alone"

#!/usr/bin/env bash
# The command lines of the desktop player and the scenario runner, as a newcomer types them: each
# row is the exit status, a line the output must hold, and the arguments. Runs on SDL's dummy
# drivers with HOME moved to an empty folder, which must stay empty: no run touches the real saves.
#   tests/desktop/command_lines.sh <path to quelt> <path to quelt_scenario>
set -uo pipefail
quelt=${1:?usage: command_lines.sh <quelt> <quelt_scenario>}
scenario=${2:?usage: command_lines.sh <quelt> <quelt_scenario>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software HOME="$work/home" TMPDIR="$work/tmp"
unset QUELT_DATA_DIR XDG_DATA_HOME
mkdir -p "$HOME" "$TMPDIR"

# Scripts for the runner.
cat >"$work/first_open_level.scn" <<'EOF'
open-level 1
expect level_opened level=1
EOF
cat >"$work/saves.scn" <<'EOF'
language English
tap Window_Start/Root/BtnSetting
wait 0.5
tap Window_Setting/Root/Row1/Switch
wait 2f
expect-save SoundBGM 0
EOF
cat >"$work/no_save.scn" <<'EOF'
wait 2f
expect-no-save SoundBGM
EOF
cat >"$work/failed_expect.scn" <<'EOF'
wait 2f
expect no_such_event
EOF
cat >"$work/failed_command.scn" <<'EOF'
tap No/Such/Button
EOF
cat >"$work/bad_script.scn" <<'EOF'
frobnicate 3
EOF

usage_quelt='usage: quelt [options]'
usage_runner='usage: quelt_scenario <script> [options]'
Q=$quelt
S=$scenario
# status | a line the output holds | command and arguments (tab-separated)
cases=(
  "0|$usage_quelt|$Q	--help"
  "0|$usage_quelt|$Q	-h"
  "0|--verbose |$Q	--help"
  "2|quelt: unknown option --nonsense|$Q	--nonsense"
  "2|$usage_quelt|$Q	--nonsense"
  "2|quelt: unexpected argument banana|$Q	banana"
  "2|quelt: --size wants WxH, got banana|$Q	--size	banana"
  "2|quelt: --size wants WxH, got nothing|$Q	--size"
  "2|quelt: --size wants WxH, got 1080x|$Q	--size	1080x"
  "2|quelt: --size wants WxH, got -5x900|$Q	--size	-5x900"
  "2|quelt: --size 10x10 is out of range: each side must be 240..8192|$Q	--size	10x10"
  "2|quelt: --size 1080x9000 is out of range: each side must be 240..8192|$Q	--size	1080x9000"
  "2|quelt: --size 239x960 is out of range|$Q	--size	239x960"
  "0|--exit-after-first-frame|$Q	--help"
  # A timed start: the first frame drawn after the start window opened, then exit 0 (the bundles
  # were read while the window was made, and taken over by the game).
  "0|\"event\":\"init_done\"|env	QUELT_DATA_DIR=$work/data	$Q	--exit-after-first-frame	--events"
  "0|player: the first frame is presented; quitting as asked|env	QUELT_DATA_DIR=$work/data	QUELT_EXIT_AFTER_FIRST_FRAME=1	$Q	--verbose"
  "0|first frame presented|env	QUELT_DATA_DIR=$work/data	$Q	--exit-after-first-frame"
  "0|player: the first frame is presented; quitting as asked|env	QUELT_DATA_DIR=$work/data	$Q	--demo	--exit-after-first-frame	--verbose"
  "0|$usage_runner|$S	--help"
  "0|$usage_runner|$S	-h"
  "0|--fresh |$S	--help"
  "0|--verbose |$S	-h"
  "0|--shots DIR|$S	--help"
  "2|quelt_scenario: no script given|$S"
  "2|$usage_runner|$S"
  "2|quelt_scenario: unknown option --nonsense|$S	$work/saves.scn	--nonsense"
  "2|quelt_scenario: --data-dir wants a folder, got nothing|$S	$work/saves.scn	--data-dir"
  "2|quelt_scenario: cannot read $work/missing.scn|$S	$work/missing.scn"
  "2|\"event\":\"script_error\"|$S	$work/bad_script.scn"
  "0|\"event\":\"level_opened\"|$S	$work/first_open_level.scn"
  "0|quelt_scenario: no --data-dir: saving in the new empty folder $work/tmp/quelt-scenario-|$S	$work/saves.scn"
  "0|\"event\":\"save_written\"|$S	$work/saves.scn	--fresh"
  "0|(removed at the end; --fresh has nothing more to empty)|$S	$work/saves.scn	--fresh"
  "0|\"event\":\"scenario_done\"|$S	$work/saves.scn	--data-dir	$work/data	--fresh"
  "1|the save holds SoundBGM|$S	$work/no_save.scn	--data-dir	$work/data"
  "0|\"event\":\"scenario_done\"|$S	$work/no_save.scn	--data-dir	$work/data	--fresh"
  "1|\"event\":\"expect_failed\"|$S	$work/failed_expect.scn"
  "1|no object at|$S	$work/failed_command.scn	--data-dir	$work/data"
)

failures=0
for row in "${cases[@]}"; do
  status=${row%%|*}
  rest=${row#*|}
  want=${rest%%|*}
  IFS=$'\t' read -r -a cmd <<<"${rest#*|}"
  out=$(timeout 20 "${cmd[@]}" 2>&1)
  got=$?
  if [[ $got -ne $status ]]; then
    echo "FAIL ${cmd[*]}: exit $got, wanted $status"; echo "$out" | head -n 20; failures=$((failures + 1))
  elif ! grep -qF -- "$want" <<<"$out"; then
    echo "FAIL ${cmd[*]}: no \"$want\" in:"; echo "$out" | head -n 20; failures=$((failures + 1))
  else
    echo "ok   exit $got: ${cmd[*]}"
  fi
done

# Routine lines stay off stderr without --verbose; the JSON lines are all on stdout.
"$S" "$work/first_open_level.scn" --data-dir "$work/data" >"$work/out" 2>"$work/err"
if grep -q '^\[log\]' "$work/err"; then echo "FAIL routine log lines on stderr:"; cat "$work/err"; failures=$((failures + 1)); fi
if grep -qv '^{' "$work/out"; then echo "FAIL stdout holds more than JSON lines:"; cat "$work/out"; failures=$((failures + 1)); fi
"$S" "$work/first_open_level.scn" --data-dir "$work/data" --verbose >/dev/null 2>"$work/err"
if ! grep -q '^\[log\] admob: initialised' "$work/err"; then
  echo "FAIL --verbose does not show the routine lines:"; cat "$work/err"; failures=$((failures + 1))
fi

# The runs without --data-dir saved nothing under HOME and left no temporary folder behind.
if [[ -n "$(ls -A "$HOME")" || -n "$(ls -A "$TMPDIR")" ]]; then
  echo "FAIL files left behind:"; find "$HOME" "$TMPDIR" -mindepth 1; failures=$((failures + 1))
fi

if ((failures)); then echo "$failures failed"; exit 1; fi
echo "every command line behaved"

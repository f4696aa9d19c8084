#!/usr/bin/env bash
# The include layering the build enforces, lowest layer first:
#   engine/  may include no header of game/, host/, app/ or tools/ (it knows nothing of the game);
#   host/    (the phone's stand-ins) sits on the engine and may not include game/, app/ or tools/;
#   game/    sits on host/ and engine/ and may not include app/ or tools/.
# app/, tools/, tests/ and bench/ sit on top and may include anything.
#
#   check_layering.sh <source root>
#       Lists every offending include as file:line and exits 1 when there is one.
#   check_layering.sh --self-check <fixture root> <expected list>
#       Runs the check on a fixture tree and passes only when it fails and names exactly the
#       file:line locations in the expected list (so it both catches and does not over-report).
set -euo pipefail

if [[ ${1:-} == --self-check ]]; then
  fixture=${2:?usage: check_layering.sh --self-check <fixture root> <expected list>}
  expected=${3:?usage: check_layering.sh --self-check <fixture root> <expected list>}
  status=0
  output=$("$0" "$fixture") || status=$?
  printf '%s\n' "$output"
  if [[ $status -ne 1 ]]; then
    echo "self-check: the check exited $status on a tree with bad includes, expected 1"
    exit 1
  fi
  found=$(printf '%s\n' "$output" | grep -oE '^[^ :]+:[0-9]+:' | sed 's/:$//' | sort)
  want=$(grep -vE '^\s*(#|$)' "$expected" | sort)
  if [[ "$found" != "$want" ]]; then
    echo "self-check: reported locations differ from $expected"
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$found") | sed -n 's/^</missed:/p; s/^>/extra: /p' || true
    exit 1
  fi
  echo "self-check: ok"
  exit 0
fi

root=${1:?usage: check_layering.sh <source root>}
cd "$root"

# Layers each folder may not include.
declare -A forbidden=(
  [engine]="game host app tools"
  [host]="game app tools"
  [game]="app tools"
)

# "a/./b/../c" -> "a/c" into $normalized, purely textual (the target need not exist).
normalize() {
  local IFS=/ part
  local -a out=()
  for part in $1; do
    case $part in
      '' | .) ;;
      ..) if ((${#out[@]})) && [[ ${out[-1]} != .. ]]; then unset 'out[-1]'; else out+=(..); fi ;;
      *) out+=("$part") ;;
    esac
  done
  normalized="${out[*]}"
}

include_line='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
sources=(--include='*.h' --include='*.hpp' --include='*.inl' --include='*.cpp' --include='*.cc' --include='*.mm')
violations=0
files=0
for layer in engine host game; do
  [[ -d $layer ]] || continue
  files=$((files + $(grep -rlE "${sources[@]}" '' "$layer" | wc -l)))
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    [[ $text =~ $include_line ]] || continue
    quote=${BASH_REMATCH[1]}
    header=${BASH_REMATCH[2]}
    # A quoted include is looked up beside the including file first, then from the root (the
    # one include directory of our own code).
    beside="${file%/*}/$header"
    if [[ $quote == '"' && ($header == .* || -e $beside) ]]; then
      normalize "$beside"
    else
      normalize "$header"
    fi
    top=${normalized%%/*}
    for banned in ${forbidden[$layer]}; do
      if [[ $top == "$banned" ]]; then
        echo "$file:$line: $layer/ may not include $banned/ headers: $header"
        violations=$((violations + 1))
      fi
    done
  done < <(grep -rnE "${sources[@]}" '^[[:space:]]*#[[:space:]]*include' "$layer" | sort -t: -k1,1 -k2,2n)
done

if ((violations)); then
  echo "$violations include(s) break the layering ($files files checked)"
  exit 1
fi
echo "layering ok ($files files checked)"

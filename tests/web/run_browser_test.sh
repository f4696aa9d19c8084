#!/usr/bin/env bash
# The browser test under CTest: builds the web version (scripts/web; seconds once its libraries are
# cached) and plays it in headless Chromium (play_in_browser.mjs). Skips with 77, saying why, where
# the browser build's tools or sources are not installed (scripts/setup --web installs them): it
# never installs anything itself.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${QUELT_WEB_CACHE:-$HOME/.cache/quelt-web}
skip() { echo "skipped: $*"; exit 77; }
command -v emcc >/dev/null || skip "no emscripten (scripts/setup --web installs it)"
[[ -x ${QUELT_CHROMIUM:-/usr/bin/chromium} ]] || skip "no chromium (scripts/setup --web installs it)"
command -v node >/dev/null || skip "no node"
command -v pyftsubset >/dev/null || skip "no fonttools (scripts/setup --web installs it)"
for p in libsdl2 libsdl2-ttf freetype box2d imgui; do
  [[ -f "$cache/src/.$p.unpacked" ]] || skip "the $p sources are not in $cache/src (scripts/setup --web fetches them)"
done
[[ -f "$cache/node/node_modules/playwright-core/package.json" ]] || skip "no playwright-core in $cache/node (scripts/setup --web installs it)"

cd "$root"
scripts/web || { echo "the web build failed"; exit 1; }
export NODE_PATH="$cache/node/node_modules${NODE_PATH:+:$NODE_PATH}"
exec node tests/web/play_in_browser.mjs build/web/site ${QUELT_WEB_SHOTS:+--shots "$QUELT_WEB_SHOTS"}

#!/usr/bin/env bash
# Rasterises every SVG under content/art with rsvg-convert and builds a contact sheet, so the whole
# set can be judged side by side. Also refuses art that would not survive the content build: embedded
# bitmaps, external references, text elements and filters.
#   tools/art_preview.sh            -> build/art_preview/*.png and build/art_preview/sheet.png
#   tools/art_preview.sh --small    -> also sheet_small.png, every piece at 1/3 size (phone view)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
art="$root/content/art"
out="$root/build/art_preview"
mkdir -p "$out"
rm -f "$out"/*.png

small=0
[[ "${1:-}" == "--small" ]] && small=1

fail=0
pngs=()
smalls=()
while IFS= read -r svg; do
    rel="${svg#"$art"/}"
    name="${rel%.svg}"
    name="${name//\//_}"
    if grep -qE '<image|<text|<filter|xlink:href="(http|data:|file:)|href="(http|data:|file:)' "$svg"; then
        echo "art_preview: $rel uses an image, text, filter or external reference" >&2
        fail=1
    fi
    if ! rsvg-convert "$svg" -o "$out/$name.png" 2>"$out/.err"; then
        echo "art_preview: $rel does not render: $(cat "$out/.err")" >&2
        fail=1
        continue
    fi
    pngs+=("$out/$name.png")
    if (( small )); then
        rsvg-convert -z 0.3333 "$svg" -o "$out/small_$name.png"
        smalls+=("$out/small_$name.png")
    fi
done < <(find "$art" -name '*.svg' | sort)
rm -f "$out/.err"

# Labels need a real font file; ImageMagick's default name is often missing.
font="$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)"
fontarg=()
[[ -n "$font" && -f "$font" ]] && fontarg=(-font "$font")

# A mid-dark checker-free backdrop close to the game's panels, so outlines and transparency both show.
montage -background '#3a3644' -fill '#f2e6c9' "${fontarg[@]}" -pointsize 14 -label '%t  %wx%h' "${pngs[@]}" \
    -geometry '220x220+10+10' -tile 8x "$out/sheet.png"
if (( small )); then
    montage "${smalls[@]}" -background '#3a3644' -geometry '+6+6' -tile 10x "$out/sheet_small.png"
fi

# A level mock-up at half size: the shared pieces in place on the wall, to judge them together.
if [[ -f "$out/shared_wall_background.png" && -f "$out/ui_top_bar.png" ]]; then
    convert "$out/shared_wall_background.png" -crop 1080x1920+0+240 +repage \
        "$out/shared_door_closed.png" -geometry +330+420 -composite \
        "$out/shared_floor.png" -geometry +0+1560 -composite \
        "$out/shared_spikes.png" -geometry +0+1420 -composite \
        "$out/shared_spikes.png" -geometry +480+1420 -composite \
        "$out/shared_spikes.png" -geometry +960+1420 -composite \
        "$out/shared_lamp_on.png" -geometry +150+500 -composite \
        "$out/shared_lever_base.png" -geometry +780+1000 -composite \
        "$out/shared_lever_arm.png" -geometry +830+820 -composite \
        "$out/shared_saw_blade.png" -geometry +400+1150 -composite \
        "$out/ui_top_bar.png" -geometry +0+0 -composite \
        "$out/ui_button_icon_back.png" -geometry +30+26 -composite \
        "$out/ui_button_icon_hint.png" -geometry +910+26 -composite \
        -resize 50% "$out/mock_level.png"
fi
echo "art_preview: ${#pngs[@]} pieces -> $out/sheet.png (and mock_level.png)"
exit $fail

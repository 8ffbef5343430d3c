#!/usr/bin/env bash
# Draws the toolbar image strips, the mode cursors and the program icon of the language
# resource file with ImageMagick. The images are kept in git; run this after changing a
# toolbar's button list.
set -euo pipefail
res=$(cd "$(dirname "${BASH_SOURCE[0]}")/../resources" && pwd)
font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf

for list in "$res"/toolbars/*.txt; do
    id=$(basename "$list" .txt)
    tiles=()
    while IFS=$'\t' read -r cmd tip label; do
        case "$cmd" in ''|'#'*|SEPARATOR|BOX) continue ;; esac
        tile=$(mktemp --suffix=.png)
        size=10; [ ${#label} -ge 3 ] && size=6; [ ${#label} -eq 2 ] && size=8
        /usr/bin/convert -size 16x16 xc:none -fill '#f4f4f4' -stroke '#5a6a80' -draw 'roundrectangle 0,0 15,15 3,3' \
            -stroke none -fill '#1d3557' -font "$font" -pointsize $size -gravity center -annotate +0+0 "$label" "$tile"
        tiles+=("$tile")
    done < "$list"
    if [ ${#tiles[@]} -gt 0 ]; then
        /usr/bin/convert "${tiles[@]}" +append "$res/toolbars/$id.png"
        rm -f "${tiles[@]}"
    fi
done

# Mode cursors: a cross with the hot spot at its centre and a letter beside it.
declare -A letter=([109]=+ [110]=- [152]=T [200]=V [211]=R [213]=C [214]=B [226]=E [227]=R [228]=L [229]=P [241]=O [288]=X [289]=U [398]=b [399]=a)
for id in "${!letter[@]}"; do
    /usr/bin/convert -size 32x32 xc:none -stroke black -strokewidth 1 -draw 'line 8,0 8,16' -draw 'line 0,8 16,8' \
        -stroke none -fill black -font "$font" -pointsize 11 -annotate +18+28 "${letter[$id]}" \
        -set HotspotX 8 -set HotspotY 8 "$res/cursors/$id.png"
done

/usr/bin/convert -size 64x64 xc:none -fill '#1d3557' -draw 'roundrectangle 4,4 59,59 10,10' \
    -fill white -draw 'rectangle 16,12 47,51' -stroke '#e63946' -strokewidth 3 -draw 'line 20,34 28,44' -draw 'line 28,44 44,20' \
    "$res/icons/128.png"

#!/usr/bin/env bash
# Draws the programs' icons (PNG, 48 and 128 pixels) with ImageMagick, from
# the same shapes as the scalable icons beside this script:
#   packaging/icons/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128; do
  k=$(awk "BEGIN { print $size / 128 }")
  s() { awk "BEGIN { printf \"%d\", $1 * $k + 0.5 }"; }
  convert -size ${size}x${size} xc:none \
    -fill '#1f5fa8' -draw "roundrectangle $(s 8),$(s 8) $(s 119),$(s 119) $(s 22),$(s 22)" \
    -fill '#ffffff' -draw "roundrectangle $(s 26),$(s 80) $(s 39),$(s 101) $(s 3),$(s 3)" \
    -fill '#ffffff' -draw "roundrectangle $(s 46),$(s 66) $(s 59),$(s 101) $(s 3),$(s 3)" \
    -fill '#ffffff' -draw "roundrectangle $(s 66),$(s 50) $(s 79),$(s 101) $(s 3),$(s 3)" \
    -fill '#ffd34a' -draw "roundrectangle $(s 86),$(s 30) $(s 99),$(s 101) $(s 3),$(s 3)" \
    -strip "png32:orvo-talvex-nimb-$size.png"
  convert -size ${size}x${size} xc:none \
    -fill '#3b3f45' -draw "roundrectangle $(s 8),$(s 14) $(s 119),$(s 101) $(s 10),$(s 10)" \
    -fill '#3b3f45' -draw "roundrectangle $(s 44),$(s 104) $(s 83),$(s 113) $(s 3),$(s 3)" \
    -fill '#10261a' -draw "roundrectangle $(s 16),$(s 22) $(s 111),$(s 87) $(s 4),$(s 4)" \
    -stroke '#5dff8f' -strokewidth "$(s 6)" -fill none -draw "polyline $(s 26),$(s 36) $(s 42),$(s 46) $(s 26),$(s 56)" \
    -stroke none -fill '#5dff8f' -draw "rectangle $(s 48),$(s 52) $(s 71),$(s 57)" \
    -strip "png32:serivue-$size.png"
done

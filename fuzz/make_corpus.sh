#!/usr/bin/env bash
# Regenerates the seed corpus: small files of every kind the decoder reads (and a few it
# rejects), made with libjpeg-turbo's cjpeg from synthetic pictures.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import math, sys
out = sys.argv[1]
def picture(w, h, channels):
    data = bytearray()
    for y in range(h):
        for x in range(w):
            for c in range(channels):
                v = 128 + 100 * math.sin(x * 0.4 + c) * math.cos(y * 0.3 - c) + (40 if (x // 5 + y // 3) % 2 else -40)
                data.append(max(0, min(255, int(v))))
    return data
for name, w, h in (("small", 24, 16), ("odd", 17, 9), ("tiny", 3, 2)):
    with open(f"{out}/{name}.ppm", "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h) + picture(w, h, 3))
    with open(f"{out}/{name}.pgm", "wb") as f:
        f.write(b"P5 %d %d 255\n" % (w, h) + picture(w, h, 1))
PY
mkdir -p corpus
rm -f corpus/*.jpg
c() {
  local name="$1" input="${*: -1}"
  shift
  cjpeg "${@:1:$#-1}" -outfile "corpus/$name.jpg" "$input"
}
c grey           -grayscale "$work/small.pgm"
c h1v1           -sample 1x1 "$work/small.ppm"
c h2v1           -sample 2x1 "$work/odd.ppm"
c h1v2           -sample 1x2 "$work/odd.ppm"
c h2v2           -sample 2x2 "$work/small.ppm"
c tiny           -sample 2x2 "$work/tiny.ppm"
c restart        -restart 1B "$work/small.ppm"
c optimised      -optimize "$work/odd.ppm"
c sixteen_bit    -quality 5 "$work/small.ppm"
c progressive    -progressive "$work/small.ppm"
c progressive_grey -progressive -grayscale "$work/odd.pgm"
c progressive_restart -progressive -restart 1B -sample 1x1 "$work/odd.ppm"
c arithmetic     -arithmetic "$work/tiny.ppm"
printf '0;\n1;\n2;\n' >"$work/scans.txt"
c separate_scans -sample 1x1 -scans "$work/scans.txt" "$work/tiny.ppm"
c chroma_2x1     -sample 2x2,1x1,2x1 "$work/tiny.ppm"
ls -l corpus

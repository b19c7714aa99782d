#!/usr/bin/env bash
# Renders the committed PNG icon sizes from drevan-lister.svg (needs librsvg2-bin).
# Run after editing the SVG; the build installs the PNGs as they are committed.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" drevan-lister.svg -o "icons/drevan-lister-$size.png"
done

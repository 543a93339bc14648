#!/usr/bin/env bash
# Draws the application's icon for the hicolor theme from its one SVG source:
#   make-icons.sh SOURCE.svg OUT_DIR
# gives OUT_DIR/scalable/apps/com.velora.desktop.svg and OUT_DIR/NxN/apps/com.velora.desktop.png
# for every size the desktops ask for.
set -euo pipefail
source=$1
out=$2
name=com.velora.desktop
mkdir -p "$out/scalable/apps"
cp "$source" "$out/scalable/apps/$name.svg"
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "$out/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$out/${size}x${size}/apps/$name.png" "$source"
done

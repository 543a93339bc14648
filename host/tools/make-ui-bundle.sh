#!/usr/bin/env bash
# Bundles the built application tree into one GResource file for the desktop host:
#   make-ui-bundle.sh UI_DIR OUT.gresource
# The list is made from the tree as it is now, so files added by any piece are picked up; the
# output is only replaced when it changed, so an unchanged tree relinks nothing.
set -euo pipefail
ui=$1
out=$2
mkdir -p "$ui" "$(dirname "$out")"
xml=$(mktemp)
bundle=$(mktemp)
trap 'rm -f "$xml" "$bundle"' EXIT

{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gresources><gresource prefix="/com/velora/desktop/ui">'
  (cd "$ui" && find . -type f -print | sed 's|^\./||' | LC_ALL=C sort) |
    sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's|.*|<file>&</file>|'
  echo '</gresource></gresources>'
} >"$xml"

glib-compile-resources --sourcedir="$ui" --target="$bundle" "$xml"
if ! cmp -s "$bundle" "$out"; then
  cp "$bundle" "$out"
fi

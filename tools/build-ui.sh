#!/usr/bin/env bash
# Assembles the runnable application tree: the ui/ sources plus third-party files from node_modules.
# Only changed files are copied, so the tree's time stamps stay stable between builds.
set -euo pipefail
# The manifest is sorted and compared byte by byte, whatever the desktop's language.
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/ui}
mkdir -p "$out"

copy() { # copy SRC DEST when DEST is missing or differs
  if ! cmp -s "$1" "$2"; then
    mkdir -p "$(dirname "$2")"
    cp "$1" "$2"
  fi
}

# Files copied from ui/ by the last build; one that has left ui/ since is removed from the tree.
# The guide's Markdown sources are not copied: the tree gets what is made from them (below).
manifest="$out.files"
current=$(cd "$root/ui" && find . -type f ! -path './guide/*.md' | sort)
if [[ -f "$manifest" ]]; then
  comm -23 "$manifest" <(printf '%s\n' "$current") | while read -r gone; do
    rm -f "$out/$gone"
  done
fi
printf '%s\n' "$current" | while read -r rel; do
  copy "$root/ui/$rel" "$out/$rel"
done
printf '%s\n' "$current" >"$manifest"

sed -e 's/#.*//' "$root/tools/ui-vendor.txt" | while read -r src dest; do
  [[ -n "${src:-}" ]] || continue
  if [[ ! -f "$root/node_modules/$src" ]]; then
    echo "build-ui: missing node_modules/$src (run npm ci)" >&2
    exit 1
  fi
  copy "$root/node_modules/$src" "$out/$dest"
done

# Symbols the system's fonts may lack, drawn by our own script (see the script).
/usr/bin/python3 "$root/tools/fonts/make-symbols-font.py" "$out"

# The guide's content tables and its two PDF documents, made from the same Markdown sources.
node "$root/tools/guide/build-guide.js" "$out"

# Sourced by the set-up and run scripts: puts the pinned Node.js that node.sh installs where the
# machine's own one is outside the range the project needs first on PATH (the Makefile does the
# same for everything it runs). Where none was installed, the entry names a missing folder.
PATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)/node/node_modules/node/bin:$PATH"

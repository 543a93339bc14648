# Sourced by the set-up and run scripts: puts the pinned Node.js that node.sh installs where the
# machine's own one is outside the range the project needs first on PATH (the Makefile does the
# same for everything it runs). Where none was installed, the entry names a missing folder.
PATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)/node/node_modules/node/bin:$PATH"
# Debian's own Node.js trusts the system's certificate authorities; the pinned one carries its own
# list, so on a machine whose registry connection passes a local authority (a company proxy) it
# is pointed at the system's bundle too.
if [[ -z "${NODE_EXTRA_CA_CERTS:-}" && -r /etc/ssl/certs/ca-certificates.crt ]]; then
  export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
fi

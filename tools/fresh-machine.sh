#!/usr/bin/env bash
# Tries the README's two commands as a new machine meets them: a Debian 12 root made with
# debootstrap (only git and ca-certificates added), a clean clone of this checkout inside, the
# README's set-up and `make test` in an empty environment (`env -i`, as a new root shell has it),
# then `make run` with no display and a fetch of the start page at the address it prints.
# Run on demand, as root; takes 30-60 minutes. Prints the suite's closing line, removes what it
# mounted and, unless FRESH_KEEP=1, the root itself. Then the package: `make deb` there, and
# `apt-get install ./velora_….deb` into a second new root that has nothing else, whose
# velora-server must start and serve its sign-in outbox page.
#   tools/fresh-machine.sh [DIR]    DIR: where to build the roots (default: a new folder in /var/tmp)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
((EUID == 0)) || { echo "fresh-machine: run as root (debootstrap and chroot need it)" >&2; exit 2; }

root=${1:-$(mktemp -d /var/tmp/velora-fresh.XXXXXX)}
plain=$root-package
log_dir=$(mktemp -d /tmp/velora-fresh-logs.XXXXXX)
mounted=()

cleanup() {
  local i
  [[ -n "${run_pid:-}" ]] && kill -- -"$run_pid" 2>/dev/null
  # Whatever the run left going inside the root holds its mounts: end it first.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    case "$(readlink "/proc/$pid/root" 2>/dev/null)" in "$root" | "$plain") kill -9 "$pid" 2>/dev/null ;; esac
  done
  sleep 1
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  [[ "${FRESH_KEEP:-0}" == 1 ]] || rm -rf --one-file-system "$root" "$plain"
}
trap cleanup EXIT

mount_in() { # mount_in ROOT TARGET MOUNT-ARGS...
  mkdir -p "$1$2"
  mount "${@:3}" "$1$2"
  mounted+=("$1$2")
}

new_root() { # new_root DIR PACKAGES: a Debian 12 root as a new machine has it, mounts included
  debootstrap --include="$2" bookworm "$1" "$mirror" >"$log_dir/debootstrap-${1##*/}.log" 2>&1 ||
    { tail -20 "$log_dir/debootstrap-${1##*/}.log"; exit 1; }
  printf 'deb %s bookworm main\ndeb %s bookworm-updates main\ndeb %s bookworm-security main\n' \
    "$mirror" "$mirror" "$security" >"$1/etc/apt/sources.list"
  # Settings this machine's apt needs to reach its mirror (a snapshot's dates, say), and the
  # certificate authorities it trusts, travel into the root.
  grep -lsE 'Acquire::' /etc/apt/apt.conf.d/* | while read -r conf; do
    grep -q 'IndexTargets' "$conf" || cp "$conf" "$1/etc/apt/apt.conf.d/"
  done
  cp -a /usr/local/share/ca-certificates/. "$1/usr/local/share/ca-certificates/" 2>/dev/null || true
  cp /etc/resolv.conf "$1/etc/resolv.conf"
  mount_in "$1" /proc -t proc proc
  mount_in "$1" /sys -t sysfs sysfs
  mount_in "$1" /dev --bind /dev
  mount_in "$1" /dev/pts --bind /dev/pts
  mount_in "$1" /dev/shm -t tmpfs tmpfs
  mount_in "$1" /run -t tmpfs tmpfs
}

# The machine's own Debian mirror (its first deb822 or one-line source), else Debian's.
mirror=$(cat /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list 2>/dev/null |
  grep -E '^(URIs:|deb )' | grep -v security | head -1 | awk '{print $2}' || true)
mirror=${mirror:-http://deb.debian.org/debian}
security=${mirror%/debian}/debian-security

command -v debootstrap >/dev/null || { apt-get update -qq && apt-get install -y -qq debootstrap >/dev/null; }
echo "[fresh] debootstrap bookworm from $mirror into $root"
new_root "$root" git,ca-certificates

git clone -q "$top" "$root/root/velora"
in_root() { # in_root COMMAND: runs a shell command in the checkout with an empty environment
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/velora && $1"
}
in_root "update-ca-certificates >/dev/null 2>&1"

echo "[fresh] set-up and make test (log: $log_dir/test.log)"
in_root "bash tools/setup/install-deps.sh && make test" >"$log_dir/test.log" 2>&1 && tests=0 || tests=$?
summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log_dir/test.log" | tail -1 || true)
echo "[fresh] make test exited $tests: ${summary:-no closing line (see the log)}"
((tests == 0)) || grep -E '^\[test\]|^not ok|✖|\*\*\*Failed' "$log_dir/test.log" | head -40 || true

echo "[fresh] make run with no display (log: $log_dir/run.log)"
port=8787
while (echo >/dev/tcp/127.0.0.1/$port) 2>/dev/null; do port=$((port + 1)); done
setsid chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb VELORA_PORT=$port \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  /bin/bash -c "cd /root/velora && make run" >"$log_dir/run.log" 2>&1 </dev/null &
run_pid=$!
address=""
for _ in $(seq 600); do
  address=$(grep -oE 'Velora: +http://[^ ]+' "$log_dir/run.log" | awk '{print $2}' | head -1 || true)
  [[ -n "$address" ]] && break
  kill -0 "$run_pid" 2>/dev/null || break
  sleep 1
done
page=0
if [[ -n "$address" ]] && curl -fsS "$address" -o "$log_dir/start-page.html"; then
  title=$(grep -oE '<title>[^<]*</title>' "$log_dir/start-page.html" | head -1)
  echo "[fresh] make run serves $address: $(wc -c <"$log_dir/start-page.html") bytes, $title"
else
  echo "[fresh] make run printed no address or its page did not load:"
  tail -20 "$log_dir/run.log"
  page=1
fi
kill -- -"$run_pid" 2>/dev/null || true
run_pid=""

echo "[fresh] make deb, then the package alone in a second new root (log: $log_dir/package.log)"
package=1
if in_root "make deb" >"$log_dir/package.log" 2>&1; then
  new_root "$plain" ca-certificates
  cp "$root"/root/velora/build/velora_*.deb "$plain/root/"
  in_plain() {
    chroot "$plain" /usr/bin/env -i HOME=/root TERM=dumb DEBIAN_FRONTEND=noninteractive \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$1"
  }
  in_plain "update-ca-certificates >/dev/null 2>&1"
  # The server's start page from inside the root (bash's own /dev/tcp: nothing installed that
  # the package might need and not declare).
  if in_plain "apt-get update -qq && apt-get install -y -qq ./root/velora_*.deb && command -v velora" \
    >>"$log_dir/package.log" 2>&1 &&
    in_plain "mkdir -p /tmp/s && (velora-server --listen 127.0.0.1:0 --data /tmp/s 2>/tmp/s.log &)
      for _ in \$(seq 50); do grep -q 'listening on' /tmp/s.log && break; sleep 0.2; done
      port=\$(grep -oE 'listening on http://127.0.0.1:[0-9]+' /tmp/s.log | grep -oE '[0-9]+\$')
      exec 3<>/dev/tcp/127.0.0.1/\$port && printf 'GET /_dev/mail HTTP/1.1\\r\\nHost: 127.0.0.1:%s\\r\\nConnection: close\\r\\n\\r\\n' \$port >&3 &&
        head -1 <&3 | grep -q ' 200 ' && echo \"served http://127.0.0.1:\$port/_dev/mail\"" \
    >>"$log_dir/package.log" 2>&1; then
    echo "[fresh] the package installed with its dependencies; $(grep -oE 'served [^ ]+' "$log_dir/package.log" | tail -1)"
    package=0
  fi
fi
((package == 0)) || { echo "[fresh] the package did not install or start:"; tail -15 "$log_dir/package.log"; }
echo "${summary:-make test gave no closing line}"
((tests == 0 && page == 0 && package == 0))

#!/usr/bin/env bash
# Tries the README's two commands as a new machine meets them: a Debian 12 root made with
# debootstrap (only git and ca-certificates added), a clean clone of this checkout inside, the
# README's set-up and `make test` in an empty environment (`env -i`, as a new root shell has it),
# then `make run` with no display and a fetch of the start page at the address it prints.
# Run on demand, as root; takes 30-60 minutes. Prints the suite's closing line, removes what it
# mounted and, unless FRESH_KEEP=1, the root itself.
#   tools/fresh-machine.sh [DIR]    DIR: where to build the root (default: a new folder in /var/tmp)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
((EUID == 0)) || { echo "fresh-machine: run as root (debootstrap and chroot need it)" >&2; exit 2; }

root=${1:-$(mktemp -d /var/tmp/velora-fresh.XXXXXX)}
log_dir=$(mktemp -d /tmp/velora-fresh-logs.XXXXXX)
mounted=()

cleanup() {
  local i
  [[ -n "${run_pid:-}" ]] && kill -- -"$run_pid" 2>/dev/null
  # Whatever the run left going inside the root holds its mounts: end it first.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$root" ]] && kill -9 "$pid" 2>/dev/null
  done
  sleep 1
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  [[ "${FRESH_KEEP:-0}" == 1 ]] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT

mount_in() { # mount_in TARGET MOUNT-ARGS...
  mkdir -p "$root$1"
  mount "${@:2}" "$root$1"
  mounted+=("$root$1")
}

# The machine's own Debian mirror (its first deb822 or one-line source), else Debian's.
mirror=$(cat /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list 2>/dev/null |
  grep -E '^(URIs:|deb )' | grep -v security | head -1 | awk '{print $2}' || true)
mirror=${mirror:-http://deb.debian.org/debian}
security=${mirror%/debian}/debian-security

command -v debootstrap >/dev/null || { apt-get update -qq && apt-get install -y -qq debootstrap >/dev/null; }
echo "[fresh] debootstrap bookworm from $mirror into $root"
debootstrap --include=git,ca-certificates bookworm "$root" "$mirror" \
  >"$log_dir/debootstrap.log" 2>&1 || { tail -20 "$log_dir/debootstrap.log"; exit 1; }

cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
# Settings this machine's apt needs to reach its mirror (a snapshot's dates, say), and the
# certificate authorities it trusts, travel into the root.
grep -lsE 'Acquire::' /etc/apt/apt.conf.d/* | grep -v -e DEP-11 | while read -r conf; do
  grep -q 'IndexTargets' "$conf" || cp "$conf" "$root/etc/apt/apt.conf.d/"
done
cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/" 2>/dev/null || true
cp /etc/resolv.conf "$root/etc/resolv.conf"

mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs tmpfs
mount_in /run -t tmpfs tmpfs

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
echo "${summary:-make test gave no closing line}"
((tests == 0 && page == 0))

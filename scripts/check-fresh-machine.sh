#!/usr/bin/env bash
# The README's two commands on a clean Debian 12, as a new user runs them: builds a minimal root
# with debootstrap, installs only make, git and ca-certificates there, clones the committed HEAD
# of this checkout into it and runs `make demo` and `make test` in a chroot, printing each one's
# exit status and time.
#
#   check-fresh-machine.sh [--root DIR] [--keep]
#       As root. JOBS=N is handed to both commands (default: the number of cores). The root is
#       made in DIR (default: a new folder below /var/tmp) and removed at the end unless --keep;
#       the logs of both commands are printed in part and kept beside it as DIR.demo.log and
#       DIR.test.log. MIRROR overrides the Debian mirror (http://deb.debian.org/debian).
#
# Not part of make test: it downloads Debian's packages and builds everything from nothing.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
mirror="${MIRROR:-http://deb.debian.org/debian}"
jobs="${JOBS:-$(nproc)}"
root=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n "2,13p" "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "check-fresh-machine: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  echo "check-fresh-machine: run as root (debootstrap, mount and chroot need it)" >&2
  exit 2
fi
[ -n "$root" ] || root="$(mktemp -d /var/tmp/divero-fresh-XXXXXX)"
mkdir -p "$root"
root="$(cd "$root" && pwd)"
commit="$(git -C "$source_dir" rev-parse HEAD)"
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  echo "check-fresh-machine: note: uncommitted changes are not checked, only $commit"
fi

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[$i]}" 2>/dev/null || umount -lR "${mounted[$i]}" || true
  done
  # Only a root with nothing mounted in it any more is removed.
  if [ $keep -eq 0 ] && ! findmnt -rn -o TARGET | grep -q "^$root/"; then
    rm -rf "$root"
  fi
}
trap cleanup EXIT

if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

echo "check-fresh-machine: Debian 12 (minbase) in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 || {
  tail -20 "$root.debootstrap.log" >&2
  exit 1
}
# What an installed system has besides: its updates and security sources, name resolution, hosts.
cat > "$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"
[ -s "$root/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' > "$root/etc/hosts"

mount -t proc proc "$root/proc"; mounted+=("$root/proc")
mount -t sysfs sysfs "$root/sys"; mounted+=("$root/sys")
mount --rbind /dev "$root/dev"; mount --make-rslave "$root/dev"; mounted+=("$root/dev")

in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$1"
}

echo "check-fresh-machine: installing make, git and ca-certificates"
in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends make git ca-certificates" \
  > "$root.packages.log" 2>&1 || { tail -20 "$root.packages.log" >&2; exit 1; }

echo "check-fresh-machine: cloning $commit"
git clone -q --no-checkout "$source_dir" "$root/root/divero"
git -C "$root/root/divero" checkout -q "$commit"

# The README's two commands, each timed; a failure of the first does not keep the second from running.
overall=0
for target in demo test; do
  log="$root.$target.log"
  started=$(date +%s)
  if in_root "cd /root/divero && make $target JOBS=$jobs" > "$log" 2>&1 </dev/null; then status=0; else status=$?; fi
  seconds=$(( $(date +%s) - started ))
  echo "----- make $target: last lines of $log"
  tail -25 "$log" | cut -c1-200
  results+=("make $target: exit $status in ${seconds} s")
  [ $status -eq 0 ] || overall=1
done

echo "-----"
printf 'check-fresh-machine: %s\n' "${results[@]}"
exit $overall

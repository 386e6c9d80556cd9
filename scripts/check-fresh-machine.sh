#!/usr/bin/env bash
# The README's commands on a clean Debian 12, as a new user runs them: builds a minimal root
# with debootstrap, installs only make, git and ca-certificates there, clones the committed HEAD
# of this checkout into it and runs `make demo`, `make test`, and `make install` followed by an
# isql and an iodbctest query through the installed driver (registered with register-driver.sh
# --system) on the local Divero service, in a chroot, printing each one's exit status and time.
#
#   check-fresh-machine.sh [--root DIR] [--keep]
#       As root. JOBS=N is handed to the make commands (default: the number of cores). The root
#       is made in DIR (default: a new folder below /var/tmp) and removed at the end unless
#       --keep; the logs of the commands are printed in part and kept beside it as DIR.demo.log,
#       DIR.test.log and DIR.install.log. The Debian mirror is the one this machine's own apt
#       sources name for bookworm (and bookworm-security); MIRROR and SECURITY_MIRROR override.
#
# Not part of make test: it downloads Debian's packages and builds everything from nothing.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"

# The first URI of this machine's enabled "deb" sources that carries the suite $1, in either
# format (one-line .list files, deb822 .sources files).
apt_source() {
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  files+=(/etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  local file uri
  for file in "${files[@]}"; do
    [ -f "$file" ] || continue
    uri="$(awk -v want="$1" '
      function check(   n, i, s, u) {
        if (types ~ /(^|[ \t])deb([ \t]|$)/ && tolower(enabled) != "no") {
          n = split(suites, s, /[ \t]+/)
          for (i = 1; i <= n; i++) if (s[i] == want) { split(uris, u, /[ \t]+/); print u[1]; found = 1; exit }
        }
        types = uris = suites = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { check(); next }
      $1 == "deb" { line = $0; sub(/^deb[ \t]+(\[[^]]*\][ \t]+)?/, "", line); split(line, f, /[ \t]+/)
                    if (f[2] == want) { print f[1]; found = 1; exit } next }
      { key = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value) }
      key == "types:" { types = value } key == "uris:" { uris = value }
      key == "suites:" { suites = value } key == "enabled:" { enabled = value }
      END { if (!found) check() }' "$file")"
    if [ -n "$uri" ]; then
      echo "$uri"
      return 0
    fi
  done
}
mirror="${MIRROR:-$(apt_source bookworm)}"
mirror="${mirror%/}"
security_mirror="${SECURITY_MIRROR:-$(apt_source bookworm-security)}"
security_mirror="${security_mirror%/}"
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
if [ -z "$mirror" ]; then
  echo "check-fresh-machine: no apt source of this machine carries bookworm: give MIRROR=URI" >&2
  exit 2
fi
[ -n "$security_mirror" ] || security_mirror="${mirror%/debian}/debian-security"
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

echo "check-fresh-machine: Debian 12 (minbase) in $root from $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 || {
  tail -20 "$root.debootstrap.log" >&2
  exit 1
}
# What an installed system has besides: its updates and security sources, name resolution, hosts.
cat > "$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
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

# `make install`, the installed driver registered system-wide as the README says, and a DSN on the
# local Divero service (its CA in TrustedCerts, which the system's bundle does not hold) queried
# by unixODBC's isql and by iODBC's iodbctest (iODBC built into the program), both of which read
# the driver from /etc/odbcinst.ini and the DSN from ~/.odbc.ini.
cat > "$root/root/installed-query.sh" <<'STEP'
set -euo pipefail
cd /root/divero
make install JOBS="$1"
ls -l /usr/local/lib/divero /usr/local/lib/divero/en-US
bash scripts/register-driver.sh --system
service=/tmp/divero-installed-service
trap 'python3 tests/services/servicectl.py stop --dir $service' EXIT
# The service runs in its own folder: its script is named by its full path.
python3 tests/services/servicectl.py start --dir $service --timeout 60 -- \
  python3 /root/divero/tests/services/divero/diveroservice.py --dir "{dir}"
python3 - $service/ports.json > /root/.odbc.ini <<'PY'
import json, sys
s = json.load(open(sys.argv[1], encoding="utf-8"))
print(f"""[Installed Divero]
Driver=Divero
AwsRegion={s['region']}
EndpointOverride={s['endpoint']}
StreamingEndpointOverride={s['stream_endpoint']}
TrustedCerts={s['ca_file']}
AuthenticationType=IAM Credentials
UID={s['access_key_id']}
PWD={s['secret_access_key']}
S3OutputLocation=s3://fresh-bucket/results/
ConnectTimeout=5""")
PY
if output="$(echo "SELECT * FROM sample" | isql -v -b "Installed Divero" 2>&1)"; then status=0; else status=$?; fi
printf '%s\n' "$output"
failed=0
[ $status -eq 0 ] && grep -q "rows fetched" <<< "$output" || { echo "installed-query: the isql query failed"; failed=1; }
# iodbctest ends with status 0 whatever happened: its output tells.
output="$(printf 'SELECT * FROM sample\nquit\n' | iodbctest "DSN=Installed Divero" 2>&1)" || true
printf '%s\n' "$output"
grep -q "result set 1 returned 3 rows" <<< "$output" && ! grep -q "SQLSTATE=" <<< "$output" ||
  { echo "installed-query: the iodbctest query failed"; failed=1; }
exit $failed
STEP

# Each command timed; a failure of one does not keep the next from running.
overall=0
for target in demo test install; do
  log="$root.$target.log"
  command="make $target JOBS=$jobs"
  [ "$target" != install ] || command="bash /root/installed-query.sh $jobs"
  started=$(date +%s)
  if in_root "cd /root/divero && $command" > "$log" 2>&1 </dev/null; then status=0; else status=$?; fi
  seconds=$(( $(date +%s) - started ))
  [ "$target" != install ] || target="install + isql + iodbctest"
  echo "----- make $target: last lines of $log"
  tail -25 "$log" | cut -c1-200
  results+=("make $target: exit $status in ${seconds} s")
  [ $status -eq 0 ] || overall=1
done

echo "-----"
printf 'check-fresh-machine: %s\n' "${results[@]}"
exit $overall

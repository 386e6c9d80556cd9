#!/usr/bin/env bash
# The demo: the local Divero service, the built driver registered in ini files under
# BUILD_DIR/demo, and unixODBC's isql running a few queries through it. BUILD_DIR is the
# optimised build folder that make install installs from (build-release/).
#
#   demo.sh [BUILD_DIR]            (make demo: installs, builds, then runs this)
#   demo.sh --service [BUILD_DIR]  (make demo-service) starts the service, rewrites the DSN
#                                  for its ports and leaves it running
#   demo.sh --stop [BUILD_DIR]     (make demo-stop) stops that service
#
# Writes only below BUILD_DIR/demo (DIVERO_DEMO_DIR, when set, instead); the demo itself stops
# the service it started, also on failure or Ctrl-C. A service that make demo-service left
# running is queried by the demo as it is, and left running.
set -euo pipefail

mode=demo
case "${1:-}" in
  --service) mode=service; shift ;;
  --stop) mode=stop; shift ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-release}" && pwd)"
demo="${DIVERO_DEMO_DIR:-$build/demo}"
services="$demo/services"
dsn="Divero Demo"
# The Divero service and servicectl need only the standard library: Debian's interpreter does.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

stop_service() {
  "$python" "$root/tests/services/servicectl.py" stop --dir "$services/divero" || true
}
if [ "$mode" = stop ]; then
  stop_service
  echo "demo: the local Divero service is stopped"
  exit 0
fi

library="$build/libdiveroodbc.so"
if [ ! -f "$library" ]; then
  echo "demo: no driver at $library (run make demo, which builds it)" >&2
  exit 1
fi

service_running() {
  local pid
  pid="$(cat "$services/divero/pid" 2>/dev/null)" || return 1
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ -f "$services/divero/ports.json" ]
}

mkdir -p "$demo"
reused=0
if [ "$mode" = demo ] && service_running; then
  # Starting a service here would replace the one the user is working with, and stop it at the end.
  reused=1
  echo "demo: the local Divero service of make demo-service is running; the demo queries it and leaves it running"
else
  trap stop_service EXIT
  echo "demo: starting the local Divero service on 127.0.0.1"
  "$python" "$root/tests/services/servicectl.py" start --dir "$services/divero" --timeout 60 -- \
    "$python" "$root/tests/services/divero/diveroservice.py" --dir "{dir}"
fi

# The DSN names the service's endpoints, CA, region and keys from the ports file it wrote.
mapfile -t keys < <("$python" - "$services/divero/ports.json" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    s = json.load(f)
print("Description=Divero demo on the local service")
print(f"AwsRegion={s['region']}")
print(f"EndpointOverride={s['endpoint']}")
print(f"StreamingEndpointOverride={s['stream_endpoint']}")
print(f"TrustedCerts={s['ca_file']}")
# Without the service (after make demo-stop) a connect fails within these seconds, not after the retries.
print("ConnectTimeout=5")
print("AuthenticationType=IAM Credentials")
print(f"UID={s['access_key_id']}")
print(f"PWD={s['secret_access_key']}")
print("S3OutputLocation=s3://demo-bucket/results/")
print("Schema=default")
PY
)
bash "$root/scripts/register-driver.sh" --dir "$demo" --driver "$library" --messages "$root/messages" \
  --log-level WARN --dsn "$dsn" "${keys[@]}" > "$demo/env.sh"
export ODBCSYSINI="$demo" ODBCINI="$demo/odbc.ini" ORLEK_DIVERO_ODBC_INI="$demo/orlek.diveroodbc.ini"
unset ODBCINSTINI

echo "demo: driver and DSN \"$dsn\" registered in $demo/odbcinst.ini and $demo/odbc.ini"

# The make commands that run this script again, for this build folder.
make_command="make -C $root"
[ "$build" = "$root/build-release" ] || make_command+=" RELEASE_BUILD_DIR=$build"

# The hint's commands on a running service.
by_hand() {
  cat <<HINT
  source $demo/env.sh           # points unixODBC at the files above (iODBC: see the file)
  isql -v "$dsn"                # then type SQL, or "help" for the tables
  $make_command demo-stop
HINT
}

if [ "$mode" = service ]; then
  trap - EXIT
  echo "demo: the service keeps running; the DSN names its ports. Try it by hand while it runs (once"
  echo "it is stopped, isql fails with 08001 \"Unable to connect to endpoint\" within ConnectTimeout, 5 s):"
  by_hand
  exit 0
fi

echo "demo: isql -v \"$dsn\""
echo
# A SELECT over the seeded types, the table list through the catalog functions (help),
# and a query on a table that does not exist, whose diagnostic isql prints.
if isql -v -b -3 "$dsn" <<'SQL'
SELECT * FROM sample
help
SELECT * FROM no_such_table
SQL
then status=0; else status=$?; fi

if [ $reused -eq 1 ]; then
  printf '\ndemo: the service of make demo-service keeps running. Try it by hand:\n'
  by_hand
  exit $status
fi

cat <<HINT

demo: to try it by hand (this demo has stopped its service), start the service again; that
rewrites the DSN for the service's new ports and leaves it running. isql needs the service
running: without it, it fails with 08001 "Unable to connect to endpoint" within ConnectTimeout (5 s):
  $make_command demo-service
HINT
by_hand
exit $status

#!/usr/bin/env bash
# The demo: the local Divero service, the built driver registered in ini files under
# BUILD_DIR/demo, and unixODBC's isql running a few queries through it.
#
#   demo.sh [BUILD_DIR]      (make demo: installs, builds, then runs this)
#
# Writes only below BUILD_DIR/demo; stops the service it started, also on failure or Ctrl-C.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
demo="$build/demo"
services="$demo/services"
dsn="Divero Demo"
# The Divero service and servicectl need only the standard library: Debian's interpreter does.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

library="$build/libdiveroodbc.so"
if [ ! -f "$library" ]; then
  echo "demo: no driver at $library (run make demo, which builds it)" >&2
  exit 1
fi

mkdir -p "$demo"
stop_service() {
  "$python" "$root/tests/services/servicectl.py" stop --dir "$services/divero" || true
}
trap stop_service EXIT

echo "demo: starting the local Divero service on 127.0.0.1"
"$python" "$root/tests/services/servicectl.py" start --dir "$services/divero" --timeout 60 -- \
  "$python" "$root/tests/services/divero/diveroservice.py" --dir "{dir}"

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
print("AuthenticationType=IAM Credentials")
print(f"UID={s['access_key_id']}")
print(f"PWD={s['secret_access_key']}")
print("S3OutputLocation=s3://demo-bucket/results/")
print("Schema=default")
PY
)
bash "$root/scripts/register-driver.sh" --dir "$demo" --driver "$library" --messages "$root/messages" \
  --log-level WARN --dsn "$dsn" "${keys[@]}" > "$demo/env.sh"
export ODBCSYSINI="$demo" ODBCINI="$demo/odbc.ini" ORLEKINI="$demo/orlek.ini" ORLEK_DIVERO_ODBC_INI="$demo/orlek.ini"
unset ODBCINSTINI

echo "demo: driver and DSN \"$dsn\" registered in $demo/odbcinst.ini and $demo/odbc.ini"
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

cat <<HINT

demo: to try it by hand (the service must run; this demo has stopped it):
  $python $root/tests/services/servicectl.py start --dir $services/divero -- \\
      $python $root/tests/services/divero/diveroservice.py --dir {dir}
  source $demo/env.sh           # points unixODBC at the files above (iODBC: see the file)
  isql -v "$dsn"                # then type SQL, or "help" for the tables
  $python $root/tests/services/servicectl.py stop --dir $services/divero
The service's ports change at every start: run make demo again to rewrite the DSN.
HINT
exit $status

#!/usr/bin/env bash
# Registers the driver with a driver manager: in ini files of one folder (no root), or system-wide.
#
#   register-driver.sh --dir FOLDER [--driver LIB] [--messages DIR] [--log-level LEVEL]
#                      [--dsn NAME [KEY=VALUE]...]
#       Writes FOLDER/odbcinst.ini (the driver "Divero"), FOLDER/odbc.ini (the DSN, when given)
#       and FOLDER/orlek.diveroodbc.ini (the driver-wide settings: messages and log). Point the
#       driver manager at them with the variables it prints (unixODBC: ODBCSYSINI and ODBCINI;
#       iODBC: ODBCINSTINI and ODBCINI; the driver: ORLEK_DIVERO_ODBC_INI). The files are
#       rewritten whole, so a second run gives the same files. LIB defaults to
#       build-release/libdiveroodbc.so of this checkout (make library), DIR to its messages/ folder.
#   register-driver.sh --system [--driver LIB]
#       Registers the driver "Divero" in the system's odbcinst.ini with `odbcinst -i -d`
#       (root, or a writable odbcinst.ini) and prints a DSN template "My Divero" for ~/.odbc.ini.
#       LIB defaults to the library `make install` put in /usr/local/lib/divero/. Each run counts
#       one registration; `odbcinst -u -d -n Divero` takes one back.
#
# The driver reads its driver-wide settings from the file ORLEK_DIVERO_ODBC_INI names, else from
# orlek.diveroodbc.ini beside the library, else from ~/.orlek.diveroodbc.ini.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
driver=""
messages="$root/messages"
folder=""
system=0
dsn=""
log_level="OFF"
dsn_keys=()

while [ $# -gt 0 ]; do
  case "$1" in
    --dir) folder="$2"; shift 2 ;;
    --driver) driver="$2"; shift 2 ;;
    --messages) messages="$2"; shift 2 ;;
    --log-level) log_level="$2"; shift 2 ;;
    --system) system=1; shift ;;
    --dsn) dsn="$2"; shift 2
           while [ $# -gt 0 ] && [[ "$1" == *=* ]]; do dsn_keys+=("$1"); shift; done ;;
    -h|--help) sed -n "2,19p" "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "register-driver: unknown argument '$1' (see --help)" >&2; exit 2 ;;
  esac
done

if [ -z "$driver" ]; then
  if [ $system -eq 1 ]; then driver=/usr/local/lib/divero/libdiveroodbc.so; else driver="$root/build-release/libdiveroodbc.so"; fi
fi
if [ ! -f "$driver" ]; then
  if [ $system -eq 1 ]; then hint="install it first: sudo make install"; else hint="build it first: make library"; fi
  echo "register-driver: no driver library at $driver ($hint)" >&2
  exit 1
fi
driver="$(cd "$(dirname "$driver")" && pwd)/$(basename "$driver")"

driver_section() {
  printf '[Divero]\nDescription=Divero ODBC driver\nDriver=%s\n' "$driver"
}

# The DSN is named apart from the driver, so that the two are not taken for one another.
dsn_template() {
  cat <<TEMPLATE
[My Divero]
Driver=Divero
# Required: the region, and credentials (IAM Credentials: UID is the access key id, PWD the secret key).
AwsRegion=eu-west-1
AuthenticationType=IAM Credentials
UID=
PWD=
# Required unless the work group has an output location of its own.
S3OutputLocation=s3://your-bucket/results/
# Optional.
Workgroup=primary
Catalog=AwsDataCatalog
Schema=default
UseResultsetStreaming=1
TEMPLATE
}

if [ $system -eq 1 ]; then
  template="$(mktemp)"
  trap 'rm -f "$template"' EXIT
  driver_section > "$template"
  odbcinst -i -d -f "$template"
  echo "register-driver: driver 'Divero' registered system-wide ($driver)"
  echo "register-driver: add a DSN to ~/.odbc.ini (or /etc/odbc.ini), for example:"
  echo
  dsn_template
  exit 0
fi

if [ -z "$folder" ]; then
  echo "register-driver: give --dir FOLDER or --system (see --help)" >&2
  exit 2
fi
mkdir -p "$folder"
folder="$(cd "$folder" && pwd)"

driver_section > "$folder/odbcinst.ini.new"
mv "$folder/odbcinst.ini.new" "$folder/odbcinst.ini"
{
  if [ -n "$dsn" ]; then
    printf '[ODBC Data Sources]\n%s=Divero\n\n[%s]\nDriver=Divero\n' "$dsn" "$dsn"
    for pair in "${dsn_keys[@]}"; do printf '%s\n' "$pair"; done
  fi
} > "$folder/odbc.ini.new"
mv "$folder/odbc.ini.new" "$folder/odbc.ini"
settings="$folder/orlek.diveroodbc.ini"
printf '[Driver]\nERRORMESSAGESPATH=%s\nLogLevel=%s\nLogPath=%s/logs/\n' \
  "$messages" "$log_level" "$folder" > "$settings.new"
mv "$settings.new" "$settings"
mkdir -p "$folder/logs"

cat <<ENV
# unixODBC:
export ODBCSYSINI=$folder ODBCINI=$folder/odbc.ini ORLEK_DIVERO_ODBC_INI=$settings
# iODBC (instead of the line above):
# export ODBCINSTINI=$folder/odbcinst.ini ODBCINI=$folder/odbc.ini ORLEK_DIVERO_ODBC_INI=$settings
ENV

#!/usr/bin/env bash
# Installs the Debian packages that building and testing the driver need.
# Checks first: when everything is present it does nothing. --bench adds what make bench needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3 binutils
  libicu-dev libssl-dev libcurl4-openssl-dev zlib1g-dev libexpat1-dev rapidjson-dev libkrb5-dev
  libgtest-dev libgmock-dev
  # The driver's default CA file (cacerts.pem beside the library) is a copy of this bundle.
  ca-certificates
  # make fuzz and make test-tsan: clang and its sanitizer and libFuzzer runtimes,
  # which are only a Recommends of clang.
  clang libclang-rt-14-dev
  unixodbc unixodbc-dev odbcinst libiodbc2
  # iODBC's own query tool, iodbctest (the package is named after its configuration program).
  iodbc
  # The end-to-end tests' ODBC clients: pyodbc for Debian's /usr/bin/python3, and Perl's DBD::ODBC.
  python3-pyodbc libdbd-odbc-perl
  # The signature peers (botocore) and the service tests' clients (boto3). STS, Glue and instance
  # metadata come from the suite's own peer (tests/services/aws), so moto is not needed.
  python3-boto3 python3-botocore
  krb5-kdc krb5-admin-server krb5-user
  # The locale sources from which the decimal-comma tests compile a German locale of their own.
  locales
)
# make bench only: the PostgreSQL peer, its ODBC driver, pyodbc for the Python case (in the
# system Python), and the chart's plotting library.
if [ "${1:-}" = "--bench" ]; then
  packages+=(postgresql odbc-postgresql python3-matplotlib python3-pyodbc)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

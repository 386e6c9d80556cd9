#!/usr/bin/env bash
# Installs the Debian packages that building and testing the driver need.
# Checks first: when everything is present it does nothing. --bench adds what make bench needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3 binutils
  libicu-dev libssl-dev libcurl4-openssl-dev zlib1g-dev libexpat1-dev rapidjson-dev libkrb5-dev
  libgtest-dev libgmock-dev
  # make fuzz and make test-tsan: clang and its sanitizer and libFuzzer runtimes,
  # which are only a Recommends of clang.
  clang libclang-rt-14-dev
  unixodbc unixodbc-dev odbcinst libiodbc2
  # The end-to-end tests' ODBC clients: pyodbc for Debian's /usr/bin/python3, and Perl's DBD::ODBC.
  python3-pyodbc libdbd-odbc-perl
  krb5-kdc krb5-admin-server krb5-user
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

python_ok=1
python3 -c "import boto3, botocore, moto" 2>/dev/null || python_ok=0

if [ ${#missing[@]} -eq 0 ] && [ $python_ok -eq 1 ]; then
  exit 0
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ $python_ok -eq 0 ]; then
  # The AWS test peers (moto_server, botocore) come with the machine's Python;
  # Debian has boto3 and botocore but no moto, so the moto tests need that Python.
  echo "install-deps: $(command -v python3) lacks boto3/botocore/moto; installing Debian's boto3 and botocore"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends python3-boto3 python3-botocore || true
  python3 -c "import moto" 2>/dev/null || echo "install-deps: warning: no moto for $(command -v python3); the STS and Glue tests need moto_server"
fi

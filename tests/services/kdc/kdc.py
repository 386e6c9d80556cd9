#!/usr/bin/env python3
"""A throwaway Kerberos realm for the GSS-API tests.

kdc.py --dir DIR

Makes an MIT realm in DIR (database, a client principal and the service principal
"divero/localhost", a keytab for each), runs krb5kdc on a free loopback port, gets the
client's ticket-granting ticket into a file cache with kinit -k, and then writes
DIR/ports.json with the port, the principals and the environment a test sets:
KRB5_CONFIG, KRB5CCNAME, KRB5_KTNAME (the service's keytab) and KRB5RCACHETYPE.
It stops the KDC on SIGTERM or SIGINT.
"""
import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

REALM = "DIVERO.TEST"
CLIENT = "dtestuser"
SERVICE = "divero/localhost"


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def tool(name):
    for folder in ("/usr/sbin", "/usr/bin", "/sbin", "/bin"):
        path = os.path.join(folder, name)
        if os.access(path, os.X_OK):
            return path
    found = shutil.which(name)
    if not found:
        sys.exit(f"kdc.py: {name} not found; scripts/install-deps.sh installs krb5-kdc, "
                 "krb5-admin-server and krb5-user")
    return found


def write_configuration(directory, port):
    krb5_conf = os.path.join(directory, "krb5.conf")
    kdc_conf = os.path.join(directory, "kdc.conf")
    with open(krb5_conf, "w") as f:
        f.write(f"""[libdefaults]
    default_realm = {REALM}
    dns_lookup_kdc = false
    dns_lookup_realm = false
    dns_canonicalize_hostname = false
    rdns = false
    udp_preference_limit = 1
    ticket_lifetime = 10h

[realms]
    {REALM} = {{
        kdc = 127.0.0.1:{port}
    }}
""")
    with open(kdc_conf, "w") as f:
        f.write(f"""[kdcdefaults]
    kdc_listen = 127.0.0.1:{port}
    kdc_tcp_listen = 127.0.0.1:{port}

[realms]
    {REALM} = {{
        database_name = {directory}/principal
        key_stash_file = {directory}/stash
        acl_file = {directory}/kadm5.acl
        kdc_listen = 127.0.0.1:{port}
        kdc_tcp_listen = 127.0.0.1:{port}
        supported_enctypes = aes256-cts-hmac-sha1-96:normal aes128-cts-hmac-sha1-96:normal
    }}

[logging]
    kdc = FILE:{directory}/krb5kdc.log
""")
    open(os.path.join(directory, "kadm5.acl"), "w").close()
    return krb5_conf, kdc_conf


def run(command, env):
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, timeout=60)
    if result.returncode != 0:
        sys.stderr.write(result.stdout.decode("utf-8", "replace"))
        sys.exit(f"kdc.py: {' '.join(command)} failed ({result.returncode})")


def wait_for_port(port, kdc, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if kdc.poll() is not None:
            sys.exit("kdc.py: krb5kdc ended at start")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return
        except OSError:
            time.sleep(0.1)
    sys.exit("kdc.py: krb5kdc did not listen in time")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()
    directory = os.path.abspath(args.dir)
    os.makedirs(directory, exist_ok=True)

    port = free_port()
    krb5_conf, kdc_conf = write_configuration(directory, port)
    client_keytab = os.path.join(directory, "client.keytab")
    service_keytab = os.path.join(directory, "service.keytab")
    cache = os.path.join(directory, "ccache")
    env = dict(os.environ, KRB5_CONFIG=krb5_conf, KRB5_KDC_PROFILE=kdc_conf,
               KRB5CCNAME=f"FILE:{cache}", KRB5RCACHETYPE="none")

    run([tool("kdb5_util"), "create", "-s", "-r", REALM, "-P", "throwaway-master-key"], env)
    for query in (f"addprinc -randkey {CLIENT}", f"addprinc -randkey {SERVICE}",
                  f"ktadd -k {client_keytab} {CLIENT}", f"ktadd -k {service_keytab} {SERVICE}"):
        run([tool("kadmin.local"), "-r", REALM, "-q", query], env)

    kdc = subprocess.Popen([tool("krb5kdc"), "-n", "-r", REALM], env=env, stdin=subprocess.DEVNULL)

    def stop(*_):
        kdc.terminate()
        try:
            kdc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            kdc.kill()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    wait_for_port(port, kdc, 30)
    run([tool("kinit"), "-k", "-t", client_keytab, f"{CLIENT}@{REALM}"], env)

    state = {
        "port": port,
        "realm": REALM,
        "client": f"{CLIENT}@{REALM}",
        "service": SERVICE,
        "env": {
            "KRB5_CONFIG": krb5_conf,
            "KRB5CCNAME": f"FILE:{cache}",
            "KRB5_KTNAME": f"FILE:{service_keytab}",
            "KRB5RCACHETYPE": "none",
        },
    }
    ports_file = os.path.join(directory, "ports.json")
    with open(ports_file + ".tmp", "w") as f:
        json.dump(state, f)
    os.replace(ports_file + ".tmp", ports_file)
    print(f"kdc.py: realm {REALM} on 127.0.0.1:{port}", flush=True)
    kdc.wait()
    return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Local Divero service: the JSON API, Glue, and the result stream over HTTPS on loopback.

Run: diveroservice.py --dir DIR [--fixture FILE] [--aws-port N]
It writes DIR/ports.json once both ports accept connections and stops on SIGTERM or SIGINT.
See README.md beside this file.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from localdivero import benchbodies, catalog, httpd, keys, queries, requestlog, scripts, service, sigv4  # noqa: E402

OPENSSL_TIMEOUT_SECONDS = 60


def _openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, timeout=OPENSSL_TIMEOUT_SECONDS,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(directory):
    """A throwaway CA and a server certificate for 127.0.0.1 and localhost signed by it."""
    ca_key = os.path.join(directory, "ca.key")
    ca_file = os.path.join(directory, "ca.pem")
    key_file = os.path.join(directory, "server.key")
    request_file = os.path.join(directory, "server.csr")
    cert_file = os.path.join(directory, "server.pem")
    extensions = os.path.join(directory, "server.ext")
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_file,
             "-days", "30", "-subj", "/CN=Local Divero Test CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    _openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key_file, "-out", request_file,
             "-subj", "/CN=localhost")
    with open(extensions, "w") as f:
        f.write("basicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    _openssl("x509", "-req", "-in", request_file, "-CA", ca_file, "-CAkey", ca_key,
             "-CAcreateserial", "-out", cert_file, "-days", "30", "-sha256",
             "-extfile", extensions)
    return ca_file, cert_file, key_file


def write_json_atomically(path, value):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=2)
    os.replace(temporary, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True, help="state folder (ports, CA, scripts, log)")
    parser.add_argument("--fixture", default=os.path.join(here, "fixture.json"))
    parser.add_argument("--api-port", type=int, default=0)
    parser.add_argument("--stream-port", type=int, default=0)
    parser.add_argument("--aws-port", type=int, default=0,
                        help="port of the local AWS peer (the aws fixture) for Glue operations other than "
                             "GetCatalogImportStatus")
    parser.add_argument("--aws-fixture", default="aws",
                        help="the fixture of that peer, found through its ports.json, when --aws-port is not given")
    parser.add_argument("--region", default="",
                        help="refuse requests signed for another region (default: any)")
    parser.add_argument("--queued-seconds", type=float, default=0.0)
    parser.add_argument("--running-seconds", type=float, default=0.0)
    parser.add_argument("--bench", action="store_true",
                        help="benchmark mode: results computed once per SELECT text, bodies served "
                             "from files rendered once")
    args = parser.parse_args()

    directory = os.path.abspath(args.dir)
    os.makedirs(directory, exist_ok=True)
    ports_file = os.path.join(directory, "ports.json")
    if os.path.exists(ports_file):
        os.remove(ports_file)
    with open(args.fixture, encoding="utf-8") as f:
        fixture = json.load(f)

    ca_file, cert_file, key_file = make_certificates(directory)
    catalogs = catalog.Catalogs(os.path.join(directory, "data"), fixture)
    script_store = scripts.ScriptStore(os.path.join(directory, "scripts"))
    bench = benchbodies.BenchBodies(os.path.join(directory, "bench-bodies")) if args.bench else None
    query_store = queries.QueryStore(catalogs, script_store, fixture,
                                     args.queued_seconds, args.running_seconds, bench)
    log_file = os.path.join(directory, "requests.jsonl")
    services_dir = os.environ.get("DIVERO_SERVICES_DIR") or os.path.dirname(directory)
    aws_ports_file = os.path.join(services_dir, args.aws_fixture, "ports.json")
    the_service = service.Service(
        catalogs, query_store, script_store, requestlog.RequestLog(log_file),
        {keys.ACCESS_KEY_ID: sigv4.Key(keys.SECRET_ACCESS_KEY)}, fixture,
        region=args.region or None, aws_port=args.aws_port or None,
        aws_ports_file=aws_ports_file)
    extra_credentials = os.path.join(directory, "credentials.json")
    the_service.set_extra_credentials_file(extra_credentials)

    context = httpd.make_ssl_context(cert_file, key_file)
    servers = [httpd.HttpsServer("api", the_service, context, args.api_port),
               httpd.HttpsServer("stream", the_service, context, args.stream_port)]
    threads = [threading.Thread(target=s.serve_forever, kwargs={"poll_interval": 0.2},
                                name=s.kind, daemon=True) for s in servers]
    for thread in threads:
        thread.start()

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())

    api_port, stream_port = servers[0].port, servers[1].port
    write_json_atomically(ports_file, {
        "port": api_port,
        "api_port": api_port,
        "stream_port": stream_port,
        "endpoint": f"127.0.0.1:{api_port}",
        "stream_endpoint": f"127.0.0.1:{stream_port}",
        "ca_file": ca_file,
        "access_key_id": keys.ACCESS_KEY_ID,
        "secret_access_key": keys.SECRET_ACCESS_KEY,
        "region": args.region or "us-east-1",
        "scripts_dir": script_store.folder,
        "request_log": log_file,
        "credentials_file": extra_credentials,
    })
    print(f"Divero service: API on 127.0.0.1:{api_port}, stream on 127.0.0.1:{stream_port}",
          flush=True)

    while not stop.wait(0.5):
        pass
    print("Divero service stopping", flush=True)
    the_service.stopping.set()
    query_store.shut_down()
    for server in servers:
        server.shutdown()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A recording front for the local AWS peer, started by the STS and Glue tests.

It forwards every request to the peer (tests/services/aws/awsservice.py, or
moto_server) with the Host header its client signed, and keeps a log of what it
received, so that a test can see the headers its client sent. One thing the
peer does not do is added here: GetCatalogImportStatus is answered with the
import state given on the command line. For the instance-metadata tests the
session-token request can be refused with a given status, and the expiry of the
instance role's credentials can be moved close. STS calls can be answered with
a success that carries no credentials, or the expiry of the keys STS issued can
be moved close (STS grants 15 minutes at the least).

Usage: aws_front.py --peer-port N [--import-completed true|false]
                     [--imds-token-status S] [--imds-expiry-seconds T]
                     [--sts-empty-answer] [--sts-expiry-seconds T]
Prints "PORT <n>" on its first output line once it listens on 127.0.0.1.
GET /__requests returns the log as JSON; POST /__reset empties it.
"""
import argparse
import http.client
import json
import re
import sys
import threading
import time
from datetime import datetime, timedelta, timezone
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HOP_HEADERS = {"connection", "keep-alive", "transfer-encoding", "content-length"}


class Front(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "MotoFront/1"

    def log_message(self, fmt, *args):
        pass

    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def _answer(self, status, headers, body):
        self.send_response(status)
        for name, value in headers:
            if name.lower() not in HOP_HEADERS:
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _json(self, status, document, error_type=None):
        headers = [("Content-Type", "application/x-amz-json-1.1")]
        if error_type:
            headers.append(("x-amzn-ErrorType", error_type))
        self._answer(status, headers, json.dumps(document).encode())

    def _forward(self, body):
        conn = http.client.HTTPConnection("127.0.0.1", self.server.peer_port, timeout=30)
        # The Host header stays the one the client signed, or the peer would refuse the signature.
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_HEADERS}
        if body:
            headers["Content-Length"] = str(len(body))
        conn.request(self.command, self.path, body=body or None, headers=headers)
        response = conn.getresponse()
        data = response.read()
        result = (response.status, response.getheaders(), data)
        conn.close()
        return result

    def _record(self, body):
        entry = {
            "method": self.command,
            "path": self.path,
            "headers": {k: v for k, v in self.headers.items()},
            "body": body.decode("utf-8", "replace"),
        }
        with self.server.lock:
            self.server.requests.append(entry)

    def _handle(self):
        body = self._read_body()
        if self.path == "/__requests" and self.command == "GET":
            with self.server.lock:
                log = list(self.server.requests)
            return self._json(200, log)
        if self.path == "/__reset" and self.command == "POST":
            with self.server.lock:
                self.server.requests.clear()
            return self._json(200, {})
        self._record(body)
        target = self.headers.get("X-Amz-Target", "")
        if target == "AWSGlue.GetCatalogImportStatus":
            return self._json(200, {"ImportStatus": {
                "ImportCompleted": self.server.import_completed,
                "ImportTime": time.time(),
                "ImportedBy": "aws-front"}})
        if self.server.sts_empty_answer and body.startswith(b"Action="):
            return self._answer(200, [("Content-Type", "text/xml")],
                                b"<AssumeRoleResponse><AssumeRoleResult/></AssumeRoleResponse>")
        if self.path == "/latest/api/token" and self.server.imds_token_status:
            return self._answer(self.server.imds_token_status, [], b"")
        status, headers, data = self._forward(body)
        if (self.path.startswith("/latest/meta-data/iam/security-credentials/")
                and not self.path.endswith("/") and status == 200
                and self.server.imds_expiry_seconds is not None):
            document = json.loads(data)
            expiry = datetime.now(timezone.utc) + timedelta(seconds=self.server.imds_expiry_seconds)
            document["Expiration"] = expiry.strftime("%Y-%m-%dT%H:%M:%SZ")
            data = json.dumps(document).encode()
        if body.startswith(b"Action=") and status == 200 and self.server.sts_expiry_seconds is not None:
            expiry = datetime.now(timezone.utc) + timedelta(seconds=self.server.sts_expiry_seconds)
            data = re.sub(rb"<Expiration>[^<]*</Expiration>",
                          expiry.strftime("<Expiration>%Y-%m-%dT%H:%M:%S.%fZ</Expiration>").encode(), data)
        # moto echoes the request's headers into its metadata answers; only the content matters here.
        if self.path.startswith("/latest/"):
            headers = [(k, v) for k, v in headers if k.lower() == "content-type"]
        self._answer(status, headers, data)

    do_GET = do_POST = do_PUT = do_DELETE = _handle


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--peer-port", type=int, required=True)
    parser.add_argument("--import-completed", default="true")
    parser.add_argument("--imds-token-status", type=int, default=0)
    parser.add_argument("--imds-expiry-seconds", type=int, default=None)
    parser.add_argument("--sts-empty-answer", action="store_true")
    parser.add_argument("--sts-expiry-seconds", type=int, default=None)
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Front)
    server.daemon_threads = True
    server.peer_port = args.peer_port
    server.import_completed = args.import_completed.lower() == "true"
    server.imds_token_status = args.imds_token_status
    server.imds_expiry_seconds = args.imds_expiry_seconds
    server.sts_empty_answer = args.sts_empty_answer
    server.sts_expiry_seconds = args.sts_expiry_seconds
    server.requests = []
    server.lock = threading.Lock()
    print(f"PORT {server.server_address[1]}", flush=True)
    # The test closes our stdin when it is done; stop then, even if it crashed.
    threading.Thread(target=lambda: (sys.stdin.read(), server.shutdown()), daemon=True).start()
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    main()

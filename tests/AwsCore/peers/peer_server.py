#!/usr/bin/env python3
"""Small HTTP(S) peers for the AWS client core tests.

Prints "PORT <n>" on its first line once it listens on 127.0.0.1, then serves until killed.
Modes:
  echo     200 with a JSON echo of the request (method, path, query, headers, body)
  sigv4    checks the Signature Version 4 of each request with botocore; 200 when it holds, 403 otherwise
  fail     answers every request with --status and a JSON error named --error-name
  slow     sends a body of --chunks chunks, one every --interval seconds
  stall    sends the headers and one chunk, then nothing for --stall seconds
  xml      200 with an XML echo of the method, the content type and the body (query protocol)
  proxy    acts as an HTTP proxy that requires --proxy-user/--proxy-password; answers for the target itself
  login    an identity-provider page: /cookie sets a session cookie, /redirect/<n> redirects n times,
           /status/<code> answers that code, anything else is the JSON echo
Every mode appends the time of each request it receives to --attempt-log when given; with --close, every
answer ends its connection.
"""
import argparse
import datetime
import hashlib
import http.server
import json
import os
import ssl
import sys
import threading
import time


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True, choices=["echo", "sigv4", "fail", "slow", "stall", "proxy", "xml", "login"])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--status", type=int, default=500)
    parser.add_argument("--error-name", default="InternalFailure")
    parser.add_argument("--error-header", action="store_true", help="send the error name in x-amzn-ErrorType")
    parser.add_argument("--xml-error", action="store_true", help="write the error as a query-protocol XML body")
    parser.add_argument("--attempt-log")
    parser.add_argument("--close", action="store_true")
    parser.add_argument("--chunks", type=int, default=10)
    parser.add_argument("--interval", type=float, default=0.25)
    parser.add_argument("--stall", type=float, default=4.0)
    parser.add_argument("--proxy-user", default="")
    parser.add_argument("--proxy-password", default="")
    parser.add_argument("--access-key", default="AKIDEXAMPLE")
    parser.add_argument("--secret-key", default="wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY")
    parser.add_argument("--session-token", default="")
    parser.add_argument("--region", default="us-east-1")
    parser.add_argument("--service", default="divero")
    return parser.parse_args()


ARGS = parse_args()
LOG_LOCK = threading.Lock()


def check_signature(handler, body):
    """Returns None when the request's signature is the one botocore computes, else the reason."""
    import botocore.auth
    import botocore.awsrequest
    import botocore.credentials
    from botocore_clock import signing_time

    authorization = handler.headers.get("Authorization", "")
    prefix = "AWS4-HMAC-SHA256 "
    if not authorization.startswith(prefix):
        return "no Signature Version 4 authorization"
    fields = {}
    for part in authorization[len(prefix):].split(","):
        name, _, value = part.strip().partition("=")
        fields[name] = value
    credential = fields.get("Credential", "").split("/")
    if len(credential) != 5 or credential[0] != ARGS.access_key:
        return "unexpected credential scope"
    if credential[2] != ARGS.region or credential[3] != ARGS.service:
        return "unexpected region or service"
    signed = fields.get("SignedHeaders", "").split(";")
    for required in ("host", "x-amz-date"):
        if required not in signed:
            return "header %s is not signed" % required
    amz_date = handler.headers.get("X-Amz-Date", "")
    content_hash = handler.headers.get("X-Amz-Content-SHA256")
    if content_hash and content_hash != "UNSIGNED-PAYLOAD":
        if content_hash != hashlib.sha256(body).hexdigest():
            return "body does not match its hash"
    headers = {}
    for name in signed:
        if handler.headers.get(name) is None:
            return "signed header %s is missing" % name
        headers[name] = handler.headers.get(name)
    url = "https://" + handler.headers.get("Host", "") + handler.path
    request = botocore.awsrequest.AWSRequest(method=handler.command, url=url, headers=headers, data=body)
    token = ARGS.session_token or None
    if token and handler.headers.get("X-Amz-Security-Token") != token:
        return "session token missing or wrong"
    credentials = botocore.credentials.Credentials(ARGS.access_key, ARGS.secret_key, token)
    signer = botocore.auth.SigV4Auth(credentials, ARGS.service, ARGS.region)
    when = datetime.datetime.strptime(amz_date, "%Y%m%dT%H%M%SZ")
    with signing_time(when):
        signer.add_auth(request)
    expected = request.headers["Authorization"].split("Signature=")[-1]
    if expected != fields.get("Signature"):
        return "signature does not match"
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        # On the connection's own thread, so that clients connecting at once verify the server at once. A
        # client that refuses the certificate ends the connection quietly, as when the accept handshook.
        self.is_handshaken = True
        if isinstance(self.request, ssl.SSLSocket):
            try:
                self.request.do_handshake()
            except OSError:
                self.is_handshaken = False
        super().setup()

    def handle(self):
        if self.is_handshaken:
            super().handle()

    def log_message(self, *args):
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length > 0 else b""

    def send_json(self, status, document, extra_headers=None):
        payload = json.dumps(document).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/x-amz-json-1.1")
        self.send_header("Content-Length", str(len(payload)))
        for name, value in (extra_headers or {}).items():
            self.send_header(name, value)
        if ARGS.close:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(payload)

    def send_text(self, status, content_type, text):
        payload = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def handle_any(self):
        body = self.read_body()
        if ARGS.attempt_log:
            with LOG_LOCK, open(ARGS.attempt_log, "a") as log:
                log.write("%.6f\n" % time.monotonic())
        if ARGS.mode == "login" and self.answer_login():
            return
        if ARGS.mode in ("echo", "login"):
            self.send_json(200, {
                "method": self.command,
                "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
                "connection": id(self.connection),
            })
        elif ARGS.mode == "xml":
            from xml.sax.saxutils import escape
            self.send_text(200, "text/xml",
                           "<EchoResponse><EchoResult><Method>%s</Method><ContentType>%s</ContentType>"
                           "<Body>%s</Body><Signed>%s</Signed></EchoResult></EchoResponse>" % (
                               self.command, escape(self.headers.get("Content-Type", "")),
                               escape(body.decode("utf-8")), "Authorization" in self.headers))
        elif ARGS.mode == "proxy":
            import base64
            expected = "Basic " + base64.b64encode(
                ("%s:%s" % (ARGS.proxy_user, ARGS.proxy_password)).encode("utf-8")).decode("ascii")
            if self.headers.get("Proxy-Authorization") != expected:
                self.send_json(407, {"message": "proxy authentication required"},
                               {"Proxy-Authenticate": 'Basic realm="test"'})
                return
            self.send_json(200, {"proxied": True, "target": self.path,
                                 "agent": self.headers.get("User-Agent", "")})
        elif ARGS.mode == "sigv4":
            reason = check_signature(self, body)
            if reason is None:
                self.send_json(200, {"verified": True})
            else:
                self.send_json(403, {"__type": "SignatureDoesNotMatch", "message": reason})
        elif ARGS.mode == "fail":
            if ARGS.xml_error:
                self.send_text(ARGS.status, "text/xml",
                               "<ErrorResponse><Error><Type>Sender</Type><Code>%s</Code>"
                               "<Message>failure for the test</Message></Error></ErrorResponse>" % ARGS.error_name)
                return
            headers = {"x-amzn-ErrorType": ARGS.error_name} if ARGS.error_header else None
            document = {"message": "failure for the test"}
            if not ARGS.error_header:
                document["__type"] = ARGS.error_name
            self.send_json(ARGS.status, document, headers)
        elif ARGS.mode in ("slow", "stall"):
            chunk = b"x" * 1000
            chunks = ARGS.chunks if ARGS.mode == "slow" else 2
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(chunk) * chunks))
            self.end_headers()
            try:
                for index in range(chunks):
                    if ARGS.mode == "stall" and index == 1:
                        time.sleep(ARGS.stall)
                    elif index > 0:
                        time.sleep(ARGS.interval)
                    self.wfile.write(chunk)
                    self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                pass

    def answer_login(self):
        """Answers the login pages that are not the echo; False for the echo."""
        parts = self.path.split("?")[0].strip("/").split("/")
        if parts[0] == "cookie":
            payload = b"session set"
            self.send_response(200)
            self.send_header("Set-Cookie", "session=abc123; Path=/")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)
            return True
        if parts[0] == "redirect" and len(parts) == 2:
            left = int(parts[1])
            if left == 0:
                self.send_text(200, "text/plain", "arrived")
            else:
                self.send_response(302)
                self.send_header("Location", "/redirect/%d" % (left - 1))
                self.send_header("Content-Length", "0")
                self.end_headers()
            return True
        if parts[0] == "status" and len(parts) == 2:
            self.send_text(int(parts[1]), "text/plain", "status " + parts[1])
            return True
        return False

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_DELETE = handle_any


def main():
    if ARGS.mode == "sigv4":
        # botocore takes seconds to import on a busy machine: before the port is given, not on the
        # first request's time, which the client bounds.
        import botocore.auth  # noqa: F401
        import botocore.awsrequest  # noqa: F401
        import botocore.credentials  # noqa: F401
        import botocore_clock  # noqa: F401
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if ARGS.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(ARGS.cert, ARGS.key)
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())

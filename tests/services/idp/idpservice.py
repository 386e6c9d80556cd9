#!/usr/bin/env python3
"""Local identity-provider login pages for tests: AD FS forms, the Okta API and app page, PingFederate.

Run: idpservice.py --dir DIR [--users FILE] [--port N]

HTTPS on 127.0.0.1 with a throwaway CA made at start. Users, passwords, roles, session durations
and faults come from users.json beside this file (or --users) and from every *.json file in
DIR/users/, read at each request. Every request is appended to DIR/requests.jsonl. DIR/ports.json
is written once the port accepts connections. See README.md.
"""
import argparse
import base64
import datetime
import html
import http.server
import itertools
import json
import os
import secrets
import signal
import socketserver
import ssl
import subprocess
import sys
import threading
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
OPENSSL_TIMEOUT_SECONDS = 60
IDLE_SECONDS = 30

ADFS_SIGN_ON_PATH = "/adfs/ls/IdpInitiatedSignOn.aspx"
ADFS_RELYING_PARTY = "urn:zazire:webservices"
ADFS_FORM_ACTION = "/adfs/ls/?SAMLRequest=x&RelayState=y"
ADFS_COOKIE = "MSISLoginSession"
OKTA_AUTHN_PATH = "/api/v1/authn"
OKTA_COOKIE = "sid"
PING_START_PATH = "/idp/startSSO.ping"
PING_PARTNER = "urn:zazire:webservices"
PING_COOKIE = "PF"

AWS_SAML = "https://aws.amazon.com/SAML/Attributes/"
DB_SAML = "https://redshift.amazon.com/SAML/Attributes/"


def _openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, timeout=OPENSSL_TIMEOUT_SECONDS,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(directory):
    """A throwaway CA and a server certificate for 127.0.0.1 and localhost signed by it."""
    path = lambda name: os.path.join(directory, name)  # noqa: E731
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path("ca.key"),
             "-out", path("ca.pem"), "-days", "30", "-subj", "/CN=Local IdP Test CA",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    _openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", path("server.key"),
             "-out", path("server.csr"), "-subj", "/CN=localhost")
    with open(path("server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    _openssl("x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey",
             path("ca.key"), "-CAcreateserial", "-out", path("server.pem"), "-days", "30",
             "-sha256", "-extfile", path("server.ext"))
    return path("ca.pem"), path("server.pem"), path("server.key")


def write_json_atomically(path, value):
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(value, f, indent=2)
    os.replace(temporary, path)


class Directory:
    """The users and Okta applications: the base file plus the files tests add in users/."""

    def __init__(self, base_file, extra_dir):
        self.base_file = base_file
        self.extra_dir = extra_dir

    def _documents(self):
        names = [self.base_file]
        if os.path.isdir(self.extra_dir):
            names += sorted(os.path.join(self.extra_dir, n) for n in os.listdir(self.extra_dir)
                            if n.endswith(".json"))
        for name in names:
            try:
                with open(name, encoding="utf-8") as f:
                    yield json.load(f)
            except (OSError, ValueError) as error:
                sys.stderr.write(f"skipping {name}: {error}\n")

    def user(self, name):
        found = None
        for document in self._documents():
            found = document.get("users", {}).get(name, found)
        return found

    def okta_app(self, app_name, app_id):
        for document in self._documents():
            for app in document.get("okta_apps", []):
                if app.get("app_name") == app_name and app.get("app_id") == app_id:
                    return app
        return None


def _attribute(name, values):
    inner = "".join(f"<saml:AttributeValue>{html.escape(v)}</saml:AttributeValue>" for v in values)
    return f'<saml:Attribute Name="{name}">{inner}</saml:Attribute>'


def saml_response(user_name, user):
    """The Base64 SAML response for a user. Each role is an Attribute of its own, because the local
    STS reads one value per Role attribute; it always holds a "+" and ends in "=" so that the Okta
    page's character references are exercised."""
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    attributes = [_attribute(AWS_SAML + "Role", [role]) for role in user.get("roles", [])]
    attributes.append(_attribute(AWS_SAML + "RoleSessionName", [user.get("session_name", user_name)]))
    attributes.append(_attribute(AWS_SAML + "SessionDuration", [str(user.get("session_duration", 3600))]))
    if "db_user" in user:
        attributes.append(_attribute(DB_SAML + "DbUser", [user["db_user"]]))
    if "db_groups" in user:
        attributes.append(_attribute(DB_SAML + "DbGroups", user["db_groups"]))
    if "auto_create" in user:
        attributes.append(_attribute(DB_SAML + "AutoCreate", [user["auto_create"]]))
    for filler in itertools.count():
        document = (
            '<?xml version="1.0" encoding="UTF-8"?>'
            '<samlp:Response xmlns:samlp="urn:oasis:names:tc:SAML:2.0:protocol" '
            'xmlns:saml="urn:oasis:names:tc:SAML:2.0:assertion" ID="_r" Version="2.0" '
            f'IssueInstant="{now}"><saml:Issuer>https://idp.local.test/</saml:Issuer>'
            '<samlp:Status><samlp:StatusCode Value="urn:oasis:names:tc:SAML:2.0:status:Success"/>'
            f'</samlp:Status><saml:Assertion ID="_a" Version="2.0" IssueInstant="{now}">'
            '<saml:Issuer>https://idp.local.test/</saml:Issuer>'
            f'<saml:Subject><saml:NameID>{html.escape(user_name)}</saml:NameID></saml:Subject>'
            f'<saml:AttributeStatement>{"".join(attributes)}</saml:AttributeStatement>'
            f'</saml:Assertion><!--{"~" * filler}--></samlp:Response>')
        text = base64.b64encode(document.encode("utf-8")).decode("ascii")
        if "+" in text and text.endswith("="):
            return text


def assertion_page(assertion, escape_okta=False):
    value = assertion
    if escape_okta:
        value = value.replace("+", "&#x2b;").replace("=", "&#x3d;")
    return ("<html><body onload=\"document.forms[0].submit()\">\n"
            '<form method="POST" name="hiddenform" action="https://signin.aws.amazon.com:443/saml">\n'
            f'<input type="hidden" name="SAMLResponse" value="{value}" />\n'
            '<noscript><input type="submit" value="Submit" /></noscript>\n'
            "</form></body></html>\n")


def adfs_login_page(message=""):
    return ("<!DOCTYPE html><html><head><title>Sign In</title></head><body>\n"
            f"<div id=\"error\">{html.escape(message)}</div>\n"
            f'<form method="post" id="loginForm" autocomplete="off" action="{html.escape(ADFS_FORM_ACTION)}">\n'
            '<input id="userNameInput" name="UserName" type="email" value="" autocomplete="off" />\n'
            '<input id="passwordInput" name="Password" type="password" autocomplete="off" />\n'
            '<input id="kmsiInput" type="checkbox" name="Kmsi" value="true" />\n'
            '<input id="optionForms" type="hidden" name="AuthMethod" value="FormsAuthentication" />\n'
            "</form></body></html>\n")


def ping_login_page(message=""):
    return ("<html><body>\n"
            f"<p>{html.escape(message)}</p>\n"
            '<form method="POST" action="/idp/resumeLogin.ping" autocomplete="off">\n'
            '<input type="text" name="login.user" value=""/>\n'
            '<input type="text" name="login.email" value=""/>\n'
            '<input type="password" name="login.pass" value=""/>\n'
            '<input type="hidden" name="pf.adapterId" value="DiveroForm"/>\n'
            '<input type="hidden" name="pf.ok" value=""/>\n'
            "</form></body></html>\n")


OKTA_SIGN_IN_PAGE = ("<html><body><h1>Sign In</h1><form action=\"/login/do-login\">"
                     "<input name=\"username\"/></form></body></html>\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LocalIdp/1.0"
    timeout = IDLE_SECONDS

    def setup(self):
        # The handshake runs on the connection's own thread, so a silent client blocks nobody.
        self.request.settimeout(IDLE_SECONDS)
        self.request = self.server.ssl_context.wrap_socket(self.request, server_side=True)
        super().setup()

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        sys.stderr.write("idp %s\n" % (format % args))

    # ---- plumbing

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send_response(self, code, message=None):
        self._status = code
        super().send_response(code, message)

    def end_headers(self):
        # Logged before the answer leaves, so a client that has its answer finds its request logged.
        parts = urllib.parse.urlsplit(self.path)
        entry = {"method": self.command, "path": parts.path, "query": parts.query,
                 "headers": {k.lower(): v for k, v in self.headers.items()},
                 "body": self._request_body.decode("utf-8", "replace"),
                 "status": self._status, "issued": self._issued}
        self.server.log_request_entry(entry)
        super().end_headers()

    def _send(self, status, text, content_type="text/html; charset=utf-8", headers=()):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _json(self, status, document):
        self._send(status, json.dumps(document), "application/json")

    def _cookie(self, name):
        for part in self.headers.get("Cookie", "").split(";"):
            key, _, value = part.strip().partition("=")
            if key == name:
                return value
        return None

    def _new_session(self, kind, value):
        token = secrets.token_urlsafe(16)
        self._issued.append(token)
        with self.server.lock:
            self.server.sessions[(kind, token)] = value
        return token

    def _take_session(self, kind, token, keep=False):
        with self.server.lock:
            if keep:
                return self.server.sessions.get((kind, token))
            return self.server.sessions.pop((kind, token), None)

    def _check_user(self, name, password):
        """The user's entry when the password is right, else None."""
        user = self.server.directory.user(name or "")
        if user is None or user.get("password") != password:
            return None
        return user

    def _assertion_or_not(self, name, user, escape_okta=False):
        if user.get("faults", {}).get("no_assertion"):
            return self._send(200, "<html><body>Signed in, but nothing to post.</body></html>")
        return self._send(200, assertion_page(saml_response(name, user), escape_okta))

    # ---- dispatch

    def do_GET(self):
        self._start(b"")
        self._route(b"")

    def do_POST(self):
        body = self._body()
        self._start(body)
        self._route(body)

    def _start(self, body):
        self._request_body = body
        self._status = None
        # Session cookies and tokens handed out by this answer, so that tests can follow one flow.
        self._issued = []

    def _route(self, body):
        parts = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(parts.query, keep_blank_values=True)
        path = parts.path
        if self.command == "GET" and path == ADFS_SIGN_ON_PATH:
            return self._adfs_sign_on(query)
        if self.command == "POST" and path == "/adfs/ls/":
            return self._adfs_post(query, body)
        if self.command == "GET" and path.startswith("/adfs/ls/assertion/"):
            return self._adfs_assertion(path.rsplit("/", 1)[1])
        if self.command == "POST" and path == OKTA_AUTHN_PATH:
            return self._okta_authn(body)
        if self.command == "GET" and path.startswith("/home/"):
            return self._okta_app(path, query)
        if path == PING_START_PATH:
            return self._ping(query, body)
        return self._send(404, "<html><body>Not found</body></html>")

    # ---- AD FS

    def _adfs_sign_on(self, query):
        if query.get("loginToRp") != [ADFS_RELYING_PARTY]:
            return self._send(400, "<html><body>Unknown relying party</body></html>")
        session = self._new_session("adfs", True)
        self._send(200, adfs_login_page(),
                   headers=[("Set-Cookie", f"{ADFS_COOKIE}={session}; path=/adfs; HttpOnly; Secure")])

    def _adfs_post(self, query, body):
        if query.get("SAMLRequest") != ["x"] or query.get("RelayState") != ["y"]:
            return self._send(400, "<html><body>Bad request</body></html>")
        form = urllib.parse.parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True)
        if self._take_session("adfs", self._cookie(ADFS_COOKIE) or "", keep=True) is None:
            return self._send(200, adfs_login_page("Your session has ended. Please sign in again."))
        if form.get("AuthMethod") != ["FormsAuthentication"]:
            return self._send(200, adfs_login_page("Choose a sign-in method."))
        name = form.get("UserName", [""])[0]
        user = self._check_user(name, form.get("Password", [""])[0])
        if user is None:
            return self._send(200, adfs_login_page("Incorrect user ID or password."))
        status = user.get("faults", {}).get("login_status")
        if status:
            return self._send(status, "<html><body>Server error</body></html>")
        token = self._new_session("adfs-assertion", name)
        self.send_response(302)
        self.send_header("Location", f"/adfs/ls/assertion/{token}")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def _adfs_assertion(self, token):
        name = self._take_session("adfs-assertion", token)
        user = self.server.directory.user(name) if name else None
        if user is None:
            return self._send(200, adfs_login_page())
        return self._assertion_or_not(name, user)

    # ---- Okta

    def _okta_authn(self, body):
        if not self.headers.get("Content-Type", "").startswith("application/json"):
            return self._json(415, {"errorCode": "E0000070", "errorSummary": "Unsupported media type"})
        try:
            request = json.loads(body or b"{}")
        except ValueError:
            return self._json(400, {"errorCode": "E0000003", "errorSummary": "Malformed JSON"})
        name = request.get("username")
        user = self._check_user(name, request.get("password"))
        if user is None:
            return self._json(401, {"errorCode": "E0000004", "errorSummary": "Authentication failed"})
        faults = user.get("faults", {})
        if faults.get("login_status"):
            return self._json(faults["login_status"], {"errorCode": "E0000009",
                                                       "errorSummary": "Internal Server Error"})
        if faults.get("not_json"):
            return self._send(200, "<html><body>Maintenance</body></html>")
        status = faults.get("okta_status", "SUCCESS")
        if status.upper() != "SUCCESS":
            return self._json(200, {"status": status, "stateToken": secrets.token_urlsafe(12)})
        token = "20111" + secrets.token_urlsafe(18)
        self._issued.append(token)
        with self.server.lock:
            self.server.sessions[("okta", token)] = name
        # Like the real API, the answer sets a session cookie; nothing here reads it back.
        cookie = secrets.token_urlsafe(16)
        self._issued.append(cookie)
        return self._send(200, json.dumps({"status": status, "sessionToken": token,
                                           "_embedded": {"user": {"profile": {"login": name}}}}),
                          "application/json", headers=[("Set-Cookie", f"{OKTA_COOKIE}={cookie}; path=/; Secure")])

    def _okta_app(self, path, query):
        segments = path.split("/")
        if len(segments) != 4:
            return self._send(404, "<html><body>Not found</body></html>")
        app_name = urllib.parse.unquote(segments[2])
        if self.server.directory.okta_app(app_name, segments[3]) is None:
            return self._send(404, "<html><body>App not found</body></html>")
        name = self._take_session("okta", query.get("onetimetoken", [""])[0])
        user = self.server.directory.user(name) if name else None
        if user is None:
            return self._send(200, OKTA_SIGN_IN_PAGE)
        return self._assertion_or_not(name, user, escape_okta=True)

    # ---- PingFederate

    def _ping(self, query, body):
        if query.get("PartnerSpId") != [PING_PARTNER]:
            return self._send(400, "<html><body>Unknown partner</body></html>")
        if self.command == "GET":
            session = self._new_session("ping", True)
            return self._send(200, ping_login_page(),
                              headers=[("Set-Cookie", f"{PING_COOKIE}={session}; path=/; Secure")])
        if self._take_session("ping", self._cookie(PING_COOKIE) or "", keep=True) is None:
            return self._send(200, ping_login_page("Your session has ended."))
        form = urllib.parse.parse_qs(body.decode("utf-8", "replace"), keep_blank_values=True)
        name = form.get("login.user", [""])[0]
        user = self._check_user(name, form.get("login.pass", [""])[0])
        if user is None or form.get("login.email") != [name] or \
                form.get("pf.adapterId") != ["DiveroForm"]:
            return self._send(200, ping_login_page("We didn't recognize the username or password."))
        status = user.get("faults", {}).get("login_status")
        if status:
            return self._send(status, "<html><body>Server error</body></html>")
        return self._assertion_or_not(name, user)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, ssl_context, directory, request_log):
        super().__init__(address, Handler)
        self.ssl_context = ssl_context
        self.directory = directory
        self.request_log = request_log
        self.lock = threading.Lock()
        self.sessions = {}

    def log_request_entry(self, entry):
        with self.lock:
            self.sequence = getattr(self, "sequence", 0) + 1
            entry = {"seq": self.sequence, **entry}
            with open(self.request_log, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--users", default=os.path.join(HERE, "users.json"))
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    directory = os.path.abspath(args.dir)
    os.makedirs(os.path.join(directory, "users"), exist_ok=True)
    ca_file, cert_file, key_file = make_certificates(directory)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_file, key_file)
    request_log = os.path.join(directory, "requests.jsonl")
    open(request_log, "w").close()
    server = Server(("127.0.0.1", args.port), context,
                    Directory(os.path.abspath(args.users), os.path.join(directory, "users")),
                    request_log)
    port = server.server_address[1]
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    write_json_atomically(os.path.join(directory, "ports.json"), {
        "port": port, "host": "127.0.0.1", "ca_file": ca_file, "request_log": request_log,
        "users_dir": os.path.join(directory, "users")})
    print(f"idp listening on 127.0.0.1:{port}", flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

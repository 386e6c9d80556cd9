#!/usr/bin/env python3
"""The local STS, Glue and instance-metadata peer of the tests, with the standard library only.

Run: awsservice.py --port N   (listens on 127.0.0.1:N; servicectl's "{port}")

It answers the calls the driver and the tests make, in the forms the services use:
- STS (form bodies "Action=..."): AssumeRole and AssumeRoleWithSAML; a session name longer than
  64 characters is a ValidationError; the SAML session's name and length come from the assertion.
- Glue (JSON 1.1, "X-Amz-Target: AWSGlue.<Operation>"): CreateDatabase, CreateTable, GetDatabase,
  GetDatabases, GetTables and GetTable, on one catalog kept in memory. Lists come whole, as moto
  gives them: the tests' recording front cuts them into pages.
- Instance metadata: the IMDSv2 token, the role list and the role's keys, valid for a day.
- GET /moto-api/data.json: the keys STS handed out, in the shape of moto's data dump, which the
  local Divero service reads to check requests signed with them.
Signatures are not checked, as moto does not check them either.
"""
import argparse
import base64
import binascii
import json
import secrets
import string
import sys
import threading
import time
import urllib.parse
import xml.etree.ElementTree as ElementTree
from datetime import datetime, timedelta, timezone
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape

STS_NAMESPACE = "https://sts.amazonaws.com/doc/2011-06-15/"
SAML_ASSERTION_NAMESPACE = "urn:oasis:names:tc:SAML:2.0:assertion"
SAML_ATTRIBUTE = "https://aws.amazon.com/SAML/Attributes/"
DEFAULT_SESSION_SECONDS = 3600
MAX_SESSION_NAME_LENGTH = 64
DEFAULT_ACCOUNT = "123456789012"
GLUE_PREFIX = "AWSGlue."
IMDS_TOKEN = "fake-imdsv2-token"
IMDS_ROLE = "default-role"
IMDS_ROLE_PATH = "/latest/meta-data/iam/security-credentials/"
# The instance role's keys are fixed, as moto's are, so a test can name them.
IMDS_KEYS = {"AccessKeyId": "test-key", "SecretAccessKey": "test-secret-key", "Token": "test-session-token"}
IMDS_KEY_SECONDS = 24 * 3600


class ServiceError(Exception):
    def __init__(self, code, message, status=400):
        super().__init__(message)
        self.code = code
        self.message = message
        self.status = status


def _random_text(alphabet, length):
    return "".join(secrets.choice(alphabet) for _ in range(length))


def _expiration(seconds):
    return datetime.now(timezone.utc) + timedelta(seconds=seconds)


class Sts:
    """Temporary keys for assumed roles; every key it handed out stays known."""

    def __init__(self):
        self._lock = threading.Lock()
        self._assumed = []

    def call(self, form):
        action = form.get("Action", "")
        if action == "AssumeRole":
            duration = int(form.get("DurationSeconds") or DEFAULT_SESSION_SECONDS)
            return action, self._assume(form.get("RoleArn", ""), form.get("RoleSessionName", ""), duration)
        if action == "AssumeRoleWithSAML":
            role_arn, session_name, duration = self._read_assertion(form.get("SAMLAssertion", ""))
            return action, self._assume(role_arn or form.get("RoleArn", ""), session_name, duration)
        raise ServiceError("InvalidAction", f"Could not find operation {action}")

    def _assume(self, role_arn, session_name, duration):
        if len(session_name) > MAX_SESSION_NAME_LENGTH:
            raise ServiceError(
                "ValidationError",
                f"1 validation error detected: Value '{session_name}' at 'roleSessionName' failed to "
                f"satisfy constraint: Member must have length less than or  equal to {MAX_SESSION_NAME_LENGTH}")
        parts = role_arn.split(":")
        account = parts[4] if len(parts) > 5 and parts[4] else DEFAULT_ACCOUNT
        role_name = role_arn.rsplit("/", 1)[-1]
        role = {
            "access_key_id": "ASIA" + _random_text(string.ascii_uppercase + string.digits, 16),
            "secret_access_key": _random_text(string.ascii_letters + string.digits + "+/", 40),
            "session_token": base64.b64encode(secrets.token_bytes(192)).decode(),
            "role_arn": role_arn,
            "session_name": session_name,
            "arn": f"arn:aws:sts::{account}:assumed-role/{role_name}/{session_name}",
            "user_id": "AROA" + _random_text(string.ascii_uppercase + string.digits, 17) + ":" + session_name,
            "expiration": _expiration(duration),
        }
        with self._lock:
            self._assumed.append(role)
        return role

    @staticmethod
    def _read_assertion(encoded):
        """The role, session name and length that a base64 SAML response's attributes give."""
        try:
            document = ElementTree.fromstring(base64.b64decode(encoded, validate=False))
        except (binascii.Error, ValueError, ElementTree.ParseError):
            raise ServiceError("ValidationError", "The SAML assertion cannot be read.") from None
        values = {}
        for attribute in document.iter(f"{{{SAML_ASSERTION_NAMESPACE}}}Attribute"):
            value = attribute.find(f"{{{SAML_ASSERTION_NAMESPACE}}}AttributeValue")
            if value is not None and value.text:
                values[attribute.get("Name", "")] = value.text.strip()
        role_arn = values.get(SAML_ATTRIBUTE + "Role", "").split(",")[0]
        try:
            duration = int(values.get(SAML_ATTRIBUTE + "SessionDuration", DEFAULT_SESSION_SECONDS))
        except ValueError:
            raise ServiceError("ValidationError", "The SAML session duration is not a number.") from None
        return role_arn, values.get(SAML_ATTRIBUTE + "RoleSessionName", ""), duration

    def dump(self):
        with self._lock:
            return [{k: v for k, v in role.items() if k != "expiration"} for role in self._assumed]

    @staticmethod
    def answer(action, role):
        credentials = (
            f"<Credentials><AccessKeyId>{role['access_key_id']}</AccessKeyId>"
            f"<SecretAccessKey>{escape(role['secret_access_key'])}</SecretAccessKey>"
            f"<SessionToken>{role['session_token']}</SessionToken>"
            f"<Expiration>{role['expiration'].strftime('%Y-%m-%dT%H:%M:%S.%fZ')}</Expiration></Credentials>"
            f"<AssumedRoleUser><AssumedRoleId>{escape(role['user_id'])}</AssumedRoleId>"
            f"<Arn>{escape(role['arn'])}</Arn></AssumedRoleUser>")
        return (f'<{action}Response xmlns="{STS_NAMESPACE}"><{action}Result>{credentials}</{action}Result>'
                f"<ResponseMetadata><RequestId>{secrets.token_hex(16)}</RequestId></ResponseMetadata>"
                f"</{action}Response>")

    @staticmethod
    def error(code, message):
        return (f'<ErrorResponse xmlns="{STS_NAMESPACE}"><Error><Type>Sender</Type><Code>{code}</Code>'
                f"<Message>{escape(message)}</Message></Error><RequestId>{secrets.token_hex(16)}</RequestId>"
                "</ErrorResponse>")


class Glue:
    """One catalog of databases and their tables, kept in the order they were created."""

    def __init__(self):
        self._lock = threading.Lock()
        self._databases = {}
        self._tables = {}

    def call(self, operation, request):
        handler = getattr(self, "_" + operation, None) if operation.isalpha() else None
        if handler is None:
            raise ServiceError("UnknownOperationException", f"Unknown operation {operation}")
        with self._lock:
            return handler(request)

    def _database(self, name):
        if name not in self._databases:
            raise ServiceError("EntityNotFoundException", f"Database {name} not found.")
        return self._databases[name]

    def _CreateDatabase(self, request):
        database = dict(request.get("DatabaseInput") or {})
        name = database.get("Name", "")
        if name in self._databases:
            raise ServiceError("AlreadyExistsException", "Database already exists.")
        database.update(CreateTime=time.time(), CatalogId=DEFAULT_ACCOUNT)
        self._databases[name] = database
        self._tables[name] = {}
        return {}

    def _CreateTable(self, request):
        database = request.get("DatabaseName", "")
        self._database(database)
        table = dict(request.get("TableInput") or {})
        if table.get("Name", "") in self._tables[database]:
            raise ServiceError("AlreadyExistsException", "Table already exists.")
        table.update(DatabaseName=database, CreateTime=time.time(), CatalogId=DEFAULT_ACCOUNT, VersionId="1")
        self._tables[database][table.get("Name", "")] = table
        return {}

    def _GetDatabase(self, request):
        return {"Database": self._database(request.get("Name", ""))}

    def _GetDatabases(self, request):
        return {"DatabaseList": list(self._databases.values())}

    def _GetTables(self, request):
        database = request.get("DatabaseName", "")
        self._database(database)
        return {"TableList": list(self._tables[database].values())}

    def _GetTable(self, request):
        database = request.get("DatabaseName", "")
        self._database(database)
        name = request.get("Name", "")
        if name not in self._tables[database]:
            raise ServiceError("EntityNotFoundException", f"Table {name} not found.")
        return {"Table": self._tables[database][name]}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LocalAws/1"

    def log_message(self, fmt, *args):
        pass

    def _send(self, status, content_type, body, headers=()):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def do_PUT(self):
        self._body()
        if self.path == "/latest/api/token":
            return self._send(200, "text/plain", IMDS_TOKEN)
        self._send(404, "text/plain", "Not Found")

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path == IMDS_ROLE_PATH:
            return self._send(200, "text/plain", IMDS_ROLE)
        if path == IMDS_ROLE_PATH + IMDS_ROLE:
            expiry = _expiration(IMDS_KEY_SECONDS).strftime("%Y-%m-%dT%H:%M:%SZ")
            return self._send(200, "application/json", json.dumps(dict(IMDS_KEYS, Expiration=expiry)))
        if path == "/moto-api/data.json":
            return self._send(200, "application/json", json.dumps({"sts": {"AssumedRole": self.server.sts.dump()}}))
        self._send(404, "text/plain", "Not Found")

    def do_POST(self):
        body = self._body()
        # STS and Glue take requests at the root only, as the services do.
        if self.path.split("?", 1)[0] != "/":
            return self._send(404, "text/html", "Not Found")
        target = self.headers.get("X-Amz-Target", "")
        if target.startswith(GLUE_PREFIX):
            return self._glue(target[len(GLUE_PREFIX):], body)
        self._sts(body)

    def _glue(self, operation, body):
        try:
            try:
                request = json.loads(body or b"{}")
            except ValueError:
                raise ServiceError("InvalidInputException", "The request is not JSON.") from None
            if not isinstance(request, dict):
                raise ServiceError("InvalidInputException", "The request is not a JSON object.")
            answer = self.server.glue.call(operation, request)
        except ServiceError as error:
            return self._send(error.status, "application/json",
                              json.dumps({"__type": error.code, "message": error.message}),
                              [("X-Amzn-ErrorType", error.code)])
        self._send(200, "application/x-amz-json-1.1", json.dumps(answer))

    def _sts(self, body):
        form = {k: v[-1] for k, v in urllib.parse.parse_qs(body.decode("utf-8", "replace"),
                                                          keep_blank_values=True).items()}
        try:
            action, role = self.server.sts.call(form)
        except ServiceError as error:
            return self._send(error.status, "text/xml", Sts.error(error.code, error.message))
        self._send(200, "text/xml", Sts.answer(action, role))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.sts = Sts()
    server.glue = Glue()
    print(f"local STS, Glue and instance metadata on 127.0.0.1:{args.port}", flush=True)
    server.serve_forever(poll_interval=0.2)
    return 0


if __name__ == "__main__":
    sys.exit(main())

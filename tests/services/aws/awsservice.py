#!/usr/bin/env python3
"""The local STS, Glue and instance-metadata peer of the tests, with the standard library only.

Run: awsservice.py --port N [--credentials FILE] [--imds-v2-required] [--key-seconds S]
     (listens on 127.0.0.1:N, servicectl's "{port}"; with 0 it picks a port and names it on its
     first line of output)

It answers the calls the driver and the tests make, and refuses what the services refuse, in the
forms the services use:
- STS (form bodies "Action=..."): AssumeRole and AssumeRoleWithSAML, with their required
  parameters, the length and characters of a session name and the bounds of DurationSeconds
  (ValidationError); the SAML session's name and length come from the assertion unless
  DurationSeconds is given. Errors are XML ErrorResponse documents.
- Glue (JSON 1.1, "X-Amz-Target: AWSGlue.<Operation>"): CreateDatabase, CreateTable, GetDatabase,
  GetDatabases, GetTables and GetTable, on one catalog kept in memory. GetDatabases and GetTables
  come in pages of MaxResults (1 to 100) with a NextToken. Errors carry "__type".
- Every STS action but those that sign in with an identity provider's token, and every Glue
  operation, must carry a Signature Version 4 signature by a key the peer knows: one it was given
  (--credentials, a JSON list of {"access_key_id", "secret_access_key", "session_token"}, and the
  local Divero service's key, since that service passes Glue requests on as they came), one STS
  issued, or the instance role's.
- Instance metadata: the IMDSv2 token (its TTL header is required), the role list and the role's
  keys, valid for a day. A token that was not issued is refused with 401; with
  --imds-v2-required, so is a read without a token.
- --key-seconds S: every key STS issues lives S seconds, whatever the request or the assertion
  asked, and each read of the instance role's keys issues new ones that live S seconds, so that a
  test can run a query across their expiry. The Divero service learns them from the data dump.
- GET /moto-api/data.json: the keys STS handed out, in the shape of moto's data dump, with the
  time each one expires (ISO 8601), which the local Divero service reads to check requests signed
  with them.
A request the peer cannot answer gets a 500 in the service's error form, never a dropped
connection.
"""
import argparse
import base64
import binascii
import json
import os
import re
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "divero"))
from localdivero import keys as divero_keys, sigv4  # noqa: E402

STS_NAMESPACE = "https://sts.amazonaws.com/doc/2011-06-15/"
SAML_ASSERTION_NAMESPACE = "urn:oasis:names:tc:SAML:2.0:assertion"
SAML_ATTRIBUTE = "https://aws.amazon.com/SAML/Attributes/"
DEFAULT_SESSION_SECONDS = 3600
# DurationSeconds of AssumeRole and of AssumeRoleWithSAML alike.
MIN_SESSION_SECONDS = 900
MAX_SESSION_SECONDS = 43200
MIN_SESSION_NAME_LENGTH = 2
MAX_SESSION_NAME_LENGTH = 64
SESSION_NAME_PATTERN = re.compile(r"[\w+=,.@-]*", re.ASCII)
MIN_ARN_LENGTH = 20
# The identity provider's token is the proof of these, so they are sent unsigned.
UNSIGNED_STS_ACTIONS = ("AssumeRoleWithSAML", "AssumeRoleWithWebIdentity")
DEFAULT_ACCOUNT = "123456789012"
GLUE_PREFIX = "AWSGlue."
GLUE_MAX_RESULTS = 100
IMDS_TOKEN = "fake-imdsv2-token"
IMDS_TOKEN_TTL_HEADER = "X-aws-ec2-metadata-token-ttl-seconds"
IMDS_TOKEN_HEADER = "X-aws-ec2-metadata-token"
IMDS_MAX_TOKEN_SECONDS = 21600
IMDS_ROLE = "default-role"
IMDS_ROLE_PATH = "/latest/meta-data/iam/security-credentials/"
# The instance role's keys are fixed, as moto's are, so a test can name them.
IMDS_KEYS = {"AccessKeyId": "test-key", "SecretAccessKey": "test-secret-key", "Token": "test-session-token"}
IMDS_KEY_SECONDS = 24 * 3600
MOTO_DUMP_PATH = "/moto-api/data.json"

# How each service names a refused signature: (code, HTTP status) by the checker's name.
STS_AUTH_ERRORS = {
    "MissingAuthenticationTokenException": ("MissingAuthenticationToken", 403),
    "IncompleteSignatureException": ("IncompleteSignature", 400),
    "InvalidSignatureException": ("SignatureDoesNotMatch", 403),
    "UnrecognizedClientException": ("InvalidClientTokenId", 403),
    "ExpiredTokenException": ("ExpiredToken", 400),
}
# Glue, a JSON service like the Divero API, answers the checker's own names with 400.
GLUE_AUTH_ERRORS = {}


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


def _validation(code, value, member, constraint):
    return ServiceError(code, f"1 validation error detected: Value {value} at '{member}' failed to "
                              f"satisfy constraint: {constraint}")


def _integer(text, code, member, minimum, maximum):
    """A bounded whole number given as decimal text; anything else is the service's refusal."""
    if not re.fullmatch(r"-?[0-9]{1,18}", text):
        raise _validation(code, f"'{text}'", member, "Member must be a number")
    value = int(text)
    if value < minimum:
        raise _validation(code, f"'{value}'", member, f"Member must have value greater than or equal to {minimum}")
    if value > maximum:
        raise _validation(code, f"'{value}'", member, f"Member must have value less than or equal to {maximum}")
    return value


def _required(form, name, member, minimum=1):
    value = form.get(name)
    if value is None:
        raise _validation("ValidationError", "null", member, "Member must not be null")
    if len(value) < minimum:
        raise _validation("ValidationError", f"'{value}'", member,
                          f"Member must have length greater than or equal to {minimum}")
    return value


def _session_duration(form):
    text = form.get("DurationSeconds")
    if text is None:
        return None
    return _integer(text, "ValidationError", "durationSeconds", MIN_SESSION_SECONDS, MAX_SESSION_SECONDS)


def _check_session_name(name):
    if len(name) > MAX_SESSION_NAME_LENGTH:
        raise _validation("ValidationError", f"'{name}'", "roleSessionName",
                          f"Member must have length less than or  equal to {MAX_SESSION_NAME_LENGTH}")
    if len(name) < MIN_SESSION_NAME_LENGTH:
        raise _validation("ValidationError", f"'{name}'", "roleSessionName",
                          f"Member must have length greater than or equal to {MIN_SESSION_NAME_LENGTH}")
    if not SESSION_NAME_PATTERN.fullmatch(name):
        raise _validation("ValidationError", f"'{name}'", "roleSessionName",
                          "Member must satisfy regular expression pattern: [\\w+=,.@-]*")


class Keys:
    """The long-term keys the peer was given; STS adds the keys it issues through issued_by."""

    def __init__(self, given):
        self._given = {divero_keys.ACCESS_KEY_ID: sigv4.Key(divero_keys.SECRET_ACCESS_KEY),
                       IMDS_KEYS["AccessKeyId"]: sigv4.Key(IMDS_KEYS["SecretAccessKey"], IMDS_KEYS["Token"])}
        for entry in given:
            self._given[entry["access_key_id"]] = sigv4.Key(entry["secret_access_key"], entry.get("session_token"))
        self.issued_by = None

    @staticmethod
    def read(path):
        if not path:
            return Keys([])
        with open(path, encoding="utf-8") as f:
            return Keys(json.load(f))

    def lookup(self, access_key):
        if access_key in self._given:
            return self._given[access_key]
        return self.issued_by.key(access_key) if self.issued_by else None


class Sts:
    """Temporary keys for assumed roles; every key it handed out stays known."""

    def __init__(self, key_seconds=None):
        self._lock = threading.Lock()
        self._assumed = []
        self.key_seconds = key_seconds

    def call(self, form):
        action = form.get("Action", "")
        if action == "AssumeRole":
            role_arn = _required(form, "RoleArn", "roleArn", MIN_ARN_LENGTH)
            session_name = _required(form, "RoleSessionName", "roleSessionName")
            duration = _session_duration(form) or DEFAULT_SESSION_SECONDS
            return action, self._assume(role_arn, session_name, duration)
        if action == "AssumeRoleWithSAML":
            form_role = _required(form, "RoleArn", "roleArn", MIN_ARN_LENGTH)
            _required(form, "PrincipalArn", "principalArn", MIN_ARN_LENGTH)
            asked = _session_duration(form)
            role_arn, session_name, duration = self._read_assertion(_required(form, "SAMLAssertion", "SAMLAssertion"))
            return action, self._assume(role_arn or form_role, session_name, asked or duration)
        raise ServiceError("InvalidAction", f"Could not find operation {action} for version 2011-06-15")

    def instance_role(self):
        """New keys of the instance role that live --key-seconds."""
        return self._assume(f"arn:aws:iam::{DEFAULT_ACCOUNT}:role/{IMDS_ROLE}", "instance", self.key_seconds)

    def _assume(self, role_arn, session_name, duration):
        _check_session_name(session_name)
        duration = self.key_seconds or duration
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

    def key(self, access_key):
        with self._lock:
            for role in self._assumed:
                if role["access_key_id"] == access_key:
                    return sigv4.Key(role["secret_access_key"], role["session_token"],
                                     role["expiration"] <= datetime.now(timezone.utc))
        return None

    def dump(self):
        with self._lock:
            return [dict(role, expiration=role["expiration"].isoformat()) for role in self._assumed]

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
    def error(code, message, status):
        kind = "Receiver" if status >= 500 else "Sender"
        return (f'<ErrorResponse xmlns="{STS_NAMESPACE}"><Error><Type>{kind}</Type><Code>{code}</Code>'
                f"<Message>{escape(message)}</Message></Error><RequestId>{secrets.token_hex(16)}</RequestId>"
                "</ErrorResponse>")


def _member(request, name, member, kind=str, required=True):
    """A member of a Glue request: a missing one is a ValidationException, one of another JSON type
    a SerializationException (the request cannot be read into the operation's shape)."""
    value = request.get(name)
    if value is None:
        if required:
            raise _validation("ValidationException", "null", member, "Member must not be null")
        return None
    if not isinstance(value, kind) or isinstance(value, bool):
        raise ServiceError("SerializationException", f"Unexpected value for member {name}")
    return value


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

    @staticmethod
    def _page(member, items, request, scope):
        """One page of a list: MaxResults items from where the NextToken left off."""
        size = _member(request, "MaxResults", "maxResults", int, required=False)
        if size is None:
            size = GLUE_MAX_RESULTS
        size = _integer(str(size), "ValidationException", "maxResults", 1, GLUE_MAX_RESULTS)
        start = 0
        token = _member(request, "NextToken", "nextToken", required=False)
        if token:
            try:
                token_scope, offset = base64.urlsafe_b64decode(token.encode("ascii")).decode("utf-8").rsplit("\n", 1)
                start = int(offset)
            except (ValueError, UnicodeError):
                token_scope = None
            if token_scope != scope or start < 0:
                raise ServiceError("InvalidInputException", "Invalid NextToken")
        answer = {member: items[start:start + size]}
        if start + size < len(items):
            answer["NextToken"] = base64.urlsafe_b64encode(f"{scope}\n{start + size}".encode("utf-8")).decode("ascii")
        return answer

    def _CreateDatabase(self, request):
        database = dict(_member(request, "DatabaseInput", "databaseInput", dict))
        name = _member(database, "Name", "databaseInput.name")
        if name in self._databases:
            raise ServiceError("AlreadyExistsException", "Database already exists.")
        database.update(CreateTime=time.time(), CatalogId=DEFAULT_ACCOUNT)
        self._databases[name] = database
        self._tables[name] = {}
        return {}

    def _CreateTable(self, request):
        database = _member(request, "DatabaseName", "databaseName")
        table = dict(_member(request, "TableInput", "tableInput", dict))
        name = _member(table, "Name", "tableInput.name")
        self._database(database)
        if name in self._tables[database]:
            raise ServiceError("AlreadyExistsException", "Table already exists.")
        table.update(DatabaseName=database, CreateTime=time.time(), CatalogId=DEFAULT_ACCOUNT, VersionId="1")
        self._tables[database][name] = table
        return {}

    def _GetDatabase(self, request):
        return {"Database": self._database(_member(request, "Name", "name"))}

    def _GetDatabases(self, request):
        return self._page("DatabaseList", list(self._databases.values()), request, "")

    def _GetTables(self, request):
        database = _member(request, "DatabaseName", "databaseName")
        self._database(database)
        return self._page("TableList", list(self._tables[database].values()), request, database)

    def _GetTable(self, request):
        database = _member(request, "DatabaseName", "databaseName")
        name = _member(request, "Name", "name")
        self._database(database)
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
        text = self.headers.get("Content-Length") or "0"
        if not re.fullmatch(r"[0-9]{1,12}", text.strip()):
            # Where this body ends is unknown: the connection cannot carry another request.
            self.close_connection = True
            raise ServiceError("BadRequest", f"Content-Length {text!r} is not a length")
        length = int(text)
        return self.rfile.read(length) if length > 0 else b""

    def _answering(self, handler, failure):
        """Runs a request's handler; whatever it throws is answered, never a dropped connection."""
        try:
            handler()
        except ServiceError as error:
            failure(error)
        except Exception as error:  # noqa: BLE001 - any fault of the peer is still an answer
            print(f"{self.command} {self.path} failed: {error!r}", file=sys.stderr, flush=True)
            failure(ServiceError("InternalFailure", "The request could not be answered.", 500))

    def _plain_failure(self, error):
        self._send(error.status, "text/plain", error.message)

    # ---- instance metadata -----------------------------------------------------------------
    def do_PUT(self):
        self._answering(self._put, self._plain_failure)

    def _put(self):
        self._body()
        if self.path != "/latest/api/token":
            return self._send(404, "text/plain", "Not Found")
        ttl = self.headers.get(IMDS_TOKEN_TTL_HEADER)
        if ttl is None or not re.fullmatch(r"[0-9]{1,6}", ttl) or not 1 <= int(ttl) <= IMDS_MAX_TOKEN_SECONDS:
            return self._send(400, "text/plain", "Bad Request")
        self._send(200, "text/plain", IMDS_TOKEN)

    def do_GET(self):
        self._answering(self._get, self._plain_failure)

    def _get(self):
        path = self.path.split("?", 1)[0]
        if path == MOTO_DUMP_PATH:
            return self._send(200, "application/json", json.dumps({"sts": {"AssumedRole": self.server.sts.dump()}}))
        if path.startswith("/latest/"):
            token = self.headers.get(IMDS_TOKEN_HEADER)
            if token != IMDS_TOKEN and (token is not None or self.server.imds_v2_required):
                return self._send(401, "text/plain", "Unauthorized")
        if path == IMDS_ROLE_PATH:
            return self._send(200, "text/plain", IMDS_ROLE)
        if path == IMDS_ROLE_PATH + IMDS_ROLE:
            keys, expiration = IMDS_KEYS, _expiration(IMDS_KEY_SECONDS)
            if self.server.sts.key_seconds:
                role = self.server.sts.instance_role()
                keys = {"AccessKeyId": role["access_key_id"], "SecretAccessKey": role["secret_access_key"],
                        "Token": role["session_token"]}
                expiration = role["expiration"]
            expiry = expiration.strftime("%Y-%m-%dT%H:%M:%SZ")
            return self._send(200, "application/json", json.dumps(dict(keys, Expiration=expiry)))
        self._send(404, "text/plain", "Not Found")

    # ---- STS and Glue ----------------------------------------------------------------------
    def do_POST(self):
        glue = self.headers.get("X-Amz-Target", "").startswith(GLUE_PREFIX)
        self._answering(self._post, self._glue_failure if glue else self._sts_failure)

    def _post(self):
        body = self._body()
        # STS and Glue take requests at the root only, as the services do.
        if self.path.split("?", 1)[0] != "/":
            return self._send(404, "text/html", "Not Found")
        target = self.headers.get("X-Amz-Target", "")
        if target.startswith(GLUE_PREFIX):
            return self._glue(target[len(GLUE_PREFIX):], body)
        self._sts(body)

    def _authenticate(self, body, signing_name, errors):
        path, _, query = self.path.partition("?")
        headers = {k.lower(): v for k, v in self.headers.items()}
        try:
            sigv4.verify(self.command, path, query, headers, body, signing_name, None, self.server.keys.lookup,
                         allow_unsigned_payload=False)
        except sigv4.AuthError as error:
            code, status = errors.get(error.name, (error.name, 400))
            raise ServiceError(code, error.message, status) from None

    def _glue_failure(self, error):
        self._send(error.status, "application/x-amz-json-1.1",
                   json.dumps({"__type": error.code, "message": error.message}),
                   [("X-Amzn-ErrorType", error.code)])

    def _glue(self, operation, body):
        self._authenticate(body, "glue", GLUE_AUTH_ERRORS)
        try:
            request = json.loads(body or b"{}")
        except ValueError:
            raise ServiceError("SerializationException", "The request is not JSON.") from None
        if not isinstance(request, dict):
            raise ServiceError("SerializationException", "The request is not a JSON object.")
        self._send(200, "application/x-amz-json-1.1", json.dumps(self.server.glue.call(operation, request)))

    def _sts_failure(self, error):
        self._send(error.status, "text/xml", Sts.error(error.code, error.message, error.status))

    def _sts(self, body):
        form = {k: v[-1] for k, v in urllib.parse.parse_qs(body.decode("utf-8", "replace"),
                                                          keep_blank_values=True).items()}
        if form.get("Action") not in UNSIGNED_STS_ACTIONS:
            self._authenticate(body, "sts", STS_AUTH_ERRORS)
        action, role = self.server.sts.call(form)
        self._send(200, "text/xml", Sts.answer(action, role))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--credentials", default="", help="JSON list of the long-term keys requests may be signed with")
    parser.add_argument("--imds-v2-required", action="store_true",
                        help="instance metadata answers only reads that carry the session token")
    parser.add_argument("--key-seconds", type=float, default=None,
                        help="the lifetime of every key STS issues, and of new instance role keys at each read")
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.sts = Sts(args.key_seconds)
    server.glue = Glue()
    server.keys = Keys.read(args.credentials)
    server.keys.issued_by = server.sts
    server.imds_v2_required = args.imds_v2_required
    print(f"local STS, Glue and instance metadata on 127.0.0.1:{server.server_address[1]}", flush=True)
    server.serve_forever(poll_interval=0.2)
    return 0


if __name__ == "__main__":
    sys.exit(main())

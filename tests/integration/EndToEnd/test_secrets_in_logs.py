#!/usr/bin/python3
"""No secret reaches a log: every secret key set to a marker of its own, connects that succeed and
connects that fail, through unixODBC (pyodbc, isql) and iODBC, with every log at TRACE and the trace
facility on; then every log file and the trace are searched for the markers. The user names (UID and
the proxy's) count as secrets, and so does a password inside an address, whatever key holds it. An Okta
sign-in at the identity provider adds its password, session token and session cookie. A table of
connection strings puts a marker where a secret's tail or an address password can stand: none reaches a
log or a message.

Run with Debian's interpreter; needs the "divero", "aws" and "idp" fixtures.
test_secrets_in_logs.py [IODBC_CLIENT]
"""
import json
import os
import re
import secrets
import subprocess
import unittest

import pyodbc

import endtoend

TAG = secrets.token_hex(4)
ACCESS_KEY_ID = f"AKIDLOGS{TAG.upper()}"
# One marker per secret key; PWD and SessionToken are the real secret and token of a key the
# service is told about, so that the successful connects really use them.
MARKERS = {key: f"Marker{key}{TAG}x" for key in
           ("PWD", "SessionToken", "EncryptedPWD", "ProxyUID", "ProxyPWD", "ProxyEncryptedPWD", "PASSWORD")}
WRONG_PWD = f"MarkerWrongPWD{TAG}x"
DRIVER_WIDE = f"MarkerDriverWide{TAG}x"
# Passwords inside addresses: the proxy's, and one under a key the driver does not read.
URL_MARKERS = {"ProxyHost": f"MarkerProxyHostURL{TAG}x", "Description": f"MarkerAnyKeyURL{TAG}x"}
URLS = {"ProxyHost": f"http://proxyuser:{URL_MARKERS['ProxyHost']}@127.0.0.1",
        "Description": f"https://someone:{URL_MARKERS['Description']}@wiki.example/divero"}
# Each key under another spelling, for the connection strings.
SPELLINGS = {"PWD": "pwd", "SessionToken": "SESSIONTOKEN", "EncryptedPWD": "encryptedpwd", "ProxyUID": "PROXYUID",
             "ProxyPWD": "PROXYPWD", "ProxyEncryptedPWD": "proxyEncryptedPwd", "PASSWORD": "Password",
             "ProxyHost": "PROXYHOST", "Description": "description"}
OKTA_APP = "0oa1divero"
# Connection strings that put a secret where the parser or the masking did not expect it, one marker
# each (MARK): what the application typed after DSN=...; and how the connect ends. A malformed string
# is refused with native error 3073; the others parse as they always did (a ';' ends an unbraced value,
# text without '=' glues itself to the next key), and connect on the DSN's keys or are refused.
SHAPES = (
    ("a password's tail after ';'", "PWD=Abc;MARK", "malformed"),
    ("text after a password's closing brace", "PWD={Abc}MARK", "malformed"),
    ("a session token's tail", "SessionToken=Tok;MARK", "malformed"),
    ("an encrypted password's tail", "EncryptedPWD=abcd;MARK", "malformed"),
    ("a proxy password's tail", "ProxyPWD=Pp;MARK", "malformed"),
    ("an identity provider password's tail", "Password=Pp;MARK", "malformed"),
    ("an address password with ';'", "ProxyHost=http://user:Ab;MARK@proxy", "malformed"),
    ("a non-ASCII tail", "PWD=Abc;MARKüé€", "malformed"),
    ("a tail between tabs", "PWD=Abc;\tMARK\tmore", "malformed"),
    ("a tail glued to a key that has no '='", "PWD=Ab;MARK;UID", "malformed"),
    ("a stray word before the password", "Stray;PWD=MARK", "connects"),
    ("a stray word before the session token", "Stray;SessionToken=MARK", "connects"),
    ("a password's tail that holds '='", "PWD=Abc;tail=MARK", "refused"),
    ("'#' in an address password", "ProxyHost=http://user:se#MARK@proxy", "connects"),
    ("'/' and '?' in an address password", "ProxyHost=http://user:a/MARK?b@proxy:3128", "connects"),
    ("a blank in an address password", "ProxyHost=socks5://user:a MARK@proxy", "connects"),
    ("'#' in a password without scheme", "ProxyHost=user:se#MARK@proxy", "connects"),
    ("a user name alone without scheme", "ProxyHost=MARK@proxy:3128", "connects"),
)
SHAPE_MARKERS = [f"M\u00e4rker{index}{TAG}x" if "non-ASCII" in name else f"MarkerShape{index}{TAG}x"
                 for index, (name, _, _) in enumerate(SHAPES)]

REGISTRATION = None
TRACE_FILE = None


def credentials_file():
    return endtoend.service()["credentials_file"]


def write_credentials(entries):
    path = credentials_file()
    with open(path + f".{TAG}.tmp", "w", encoding="utf-8") as f:
        json.dump(entries, f)
    os.rename(path + f".{TAG}.tmp", path)


def known_credentials():
    try:
        with open(credentials_file(), encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        return []


def setUpModule():
    global REGISTRATION, TRACE_FILE
    write_credentials(known_credentials() + [{"access_key_id": ACCESS_KEY_ID, "secret_access_key": MARKERS["PWD"],
                                              "session_token": MARKERS["SessionToken"]}])
    REGISTRATION = endtoend.Registration(log_level="TRACE", UID=ACCESS_KEY_ID, **MARKERS, **URLS)
    # The driver manager's own section and the driver-wide file hold a secret too.
    with open(os.path.join(REGISTRATION.folder, "odbc.ini"), "a", encoding="utf-8") as f:
        f.write(f"\n[ODBC]\nProxyPWD={MARKERS['ProxyPWD']}\n")
    with open(REGISTRATION.settings, "a", encoding="utf-8") as f:
        f.write(f"ProxyEncryptedPWD={DRIVER_WIDE}\n")
    REGISTRATION.apply("unixODBC")
    # Read when the driver is loaded, which is after this.
    TRACE_FILE = os.path.join(REGISTRATION.folder, "driver.trc")
    os.environ["BB2ZX"] = f"9:{TRACE_FILE}"
    endtoend.REGISTRATION = REGISTRATION


def tearDownModule():
    write_credentials([e for e in known_credentials() if e.get("access_key_id") != ACCESS_KEY_ID])
    REGISTRATION.close()


def connection_string(pwd):
    keys = {SPELLINGS[key]: value for key, value in dict(MARKERS, **URLS).items()}
    keys[SPELLINGS["PWD"]] = pwd
    return endtoend.connection_string(UID=ACCESS_KEY_ID, PWD=None, **keys)


def fixture_ports(fixture):
    with open(os.path.join(os.environ["DIVERO_SERVICES_DIR"], fixture, "ports.json"), encoding="utf-8") as f:
        return json.load(f)


def markers_in(text, markers):
    """Every line of the text that holds one of the markers."""
    return [line for line in text.splitlines() if any(marker in line for marker in markers)]


class SecretsInLogsTest(unittest.TestCase):
    def connect_pyodbc(self, text):
        connection = pyodbc.connect(text, autocommit=True)
        try:
            self.assertEqual([(1,)], [tuple(r) for r in connection.cursor().execute("SELECT 1").fetchall()])
        finally:
            connection.close()

    def test_no_secret_reaches_a_log_whether_the_connect_succeeds_or_fails(self):
        self.connect_pyodbc(f"DSN={endtoend.DSN}")
        # isql connects by SQLConnect, which reads the DSN itself.
        run = endtoend.run_client(["isql", "-v", endtoend.DSN], stdin="quit\n")
        self.assertIn("Connected!", run.stdout, run.stdout + run.stderr)
        self.connect_pyodbc(connection_string(MARKERS["PWD"]))
        with self.assertRaises(pyodbc.Error) as caught:
            pyodbc.connect(connection_string(WRONG_PWD), autocommit=True)
        self.assertEqual("28000", caught.exception.args[0], caught.exception)
        if endtoend.IODBC_CLIENT:
            for pwd, status in ((MARKERS["PWD"], 0), (WRONG_PWD, 1)):
                run = endtoend.run_client([endtoend.IODBC_CLIENT, endtoend.IODBC, connection_string(pwd)],
                                          manager="iODBC")
                self.assertEqual(status, run.returncode, run.stdout + run.stderr)

        logs = {"logs": REGISTRATION.driver_log()}
        with open(TRACE_FILE, encoding="utf-8", errors="replace") as f:
            logs["trace"] = f.read()
        for name, text in logs.items():
            for marker in list(MARKERS.values()) + list(URL_MARKERS.values()) + [WRONG_PWD, DRIVER_WIDE,
                                                                                 ACCESS_KEY_ID]:
                with self.subTest(file=name, marker=marker):
                    self.assertEqual([], markers_in(text, [marker]))
        # The lines that print the settings are there, masked.
        addresses = {"ProxyHost": r"http://\*\*\*@127\.0\.0\.1", "Description": r"https://\*\*\*@wiki\.example/divero"}
        for pattern in [rf'setting: "{key}" = "\*\*\*"' for key in list(MARKERS) + ["UID"]] + \
                       [rf"LogConnectionSettings: {key}: \*\*\*\*\*" for key in list(MARKERS) + ["UID"]] + \
                       [rf'setting: "{key}" = "{url}"' for key, url in addresses.items()] + \
                       [rf"LogConnectionSettings: {key}: {url}" for key, url in addresses.items()] + \
                       [r'ODBC setting: "ProxyPWD" = "\*\*\*"']:
            with self.subTest(pattern=pattern):
                self.assertTrue(re.search(pattern, logs["logs"], re.IGNORECASE))
        traced = 'setting: "PROXYPWD" = "***"'
        self.assertTrue(traced in logs["trace"], traced)

    def test_no_connection_string_puts_a_secret_into_a_message_or_a_log(self):
        """The log is at TRACE, which holds every line of every less verbose level."""
        for (name, shape, outcome), marker in zip(SHAPES, SHAPE_MARKERS):
            text = f"DSN={endtoend.DSN};" + shape.replace("MARK", marker)
            with self.subTest(shape=name):
                if outcome == "connects":
                    self.connect_pyodbc(text)
                    continue
                with self.assertRaises(pyodbc.Error) as caught:
                    pyodbc.connect(text, autocommit=True)
                shown = str(caught.exception)
                self.assertNotIn(marker, shown)
                if outcome == "malformed":
                    self.assertEqual("HY000", caught.exception.args[0], shown)
                    self.assertRegex(shown, r"Invalid connection string at character \d+: .*\(3073\)")
                if endtoend.IODBC_CLIENT:
                    run = endtoend.run_client([endtoend.IODBC_CLIENT, endtoend.IODBC, text], manager="iODBC")
                    self.assertEqual(1, run.returncode, run.stdout + run.stderr)
                    self.assertNotIn(marker, run.stdout + run.stderr)

        logs = {"logs": REGISTRATION.driver_log()}
        with open(TRACE_FILE, encoding="utf-8", errors="replace") as f:
            logs["trace"] = f.read()
        for name, text in logs.items():
            for shape, marker in zip(SHAPES, SHAPE_MARKERS):
                with self.subTest(file=name, shape=shape[0]):
                    self.assertEqual([], markers_in(text, [marker]))
        # The refusal and the settings are logged, with what may be a secret masked.
        for pattern in [r"Invalid connection string at character \d+", r'ConnString setting: "\*\*\*;PWD" = "\*\*\*"',
                        r'ConnString setting: "\*\*\*;SESSIONTOKEN" = "\*\*\*"', r'ConnString setting: "TAIL" = "\*\*\*"',
                        r"LogConnectionSettings: \*\*\*;PWD: \*\*\*\*\*", r'setting: "PROXYHOST" = "http://\*\*\*@proxy"',
                        r'setting: "PROXYHOST" = "socks5://\*\*\*@proxy"', r'setting: "PROXYHOST" = "\*\*\*@proxy"',
                        r'setting: "PROXYHOST" = "\*\*\*@proxy:3128"']:
            with self.subTest(pattern=pattern):
                self.assertRegex(logs["logs"], pattern)

    def test_an_okta_sign_in_logs_no_password_token_or_cookie_at_trace(self):
        idp = fixture_ports("idp")
        name, password = f"secrets{TAG}user", f"MarkerOktaPWD{TAG}x"
        users = os.path.join(idp["users_dir"], f"{name}.json")
        role = "arn:aws:iam::123456789012:role/DiveroReader,arn:aws:iam::123456789012:saml-provider/LocalIdp"
        with open(users + ".tmp", "w", encoding="utf-8") as f:
            json.dump({"users": {name: {"password": password, "roles": [role], "session_name": "secrets",
                                        "session_duration": 3600}}}, f)
        os.rename(users + ".tmp", users)
        self.addCleanup(os.remove, users)
        trusted = os.path.join(REGISTRATION.folder, "trusted.pem")
        with open(trusted, "w", encoding="utf-8") as f:
            for path in (endtoend.service()["ca_file"], idp["ca_file"]):
                with open(path, encoding="utf-8") as ca:
                    f.write(ca.read())
        okta = endtoend.Registration(log_level="TRACE", AuthenticationType="Okta", UID=name, PWD=password,
                                     idp_host=f"127.0.0.1:{idp['port']}", app_id=OKTA_APP, TrustedCerts=trusted,
                                     ProxyHost=URLS["ProxyHost"])
        self.addCleanup(okta.close)
        env = okta.environment()
        env["AWS_ENDPOINT_URL_STS"] = f"http://127.0.0.1:{fixture_ports('aws')['port']}"
        for variable in ("AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "AWS_SESSION_TOKEN", "AWS_PROFILE"):
            env.pop(variable, None)
        run = subprocess.run(["isql", "-v", endtoend.DSN], input="quit\n", capture_output=True, text=True,
                             timeout=120, env=env)
        self.assertIn("Connected!", run.stdout, run.stdout + run.stderr)

        with open(idp["request_log"], encoding="utf-8") as f:
            entries = [json.loads(line) for line in f if line.strip()]
        issued = [token for e in entries if e["path"] == "/api/v1/authn" and name in e.get("body", "")
                  for token in e.get("issued", [])]
        self.assertEqual(2, len(issued), "a session token and a session cookie")
        log = okta.driver_log()
        with open(TRACE_FILE, encoding="utf-8", errors="replace") as f:
            traced = f.read()
        for text in (log, traced):
            self.assertEqual([], markers_in(text, [password, name, URL_MARKERS["ProxyHost"]] + issued))
        self.assertRegex(log, r"Response Header: HTTP/\S+ 200[^\n]*: [^\n]*Set-Cookie")
        self.assertIn("LogConnectionSettings: UID: *****", log)


if __name__ == "__main__":
    endtoend.main()

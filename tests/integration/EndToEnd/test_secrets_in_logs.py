#!/usr/bin/python3
"""No secret reaches a log: every secret key set to a marker of its own, connects that succeed and
connects that fail, through unixODBC (pyodbc, isql) and iODBC, with every log at TRACE and the trace
facility on; then every log file and the trace are searched for the markers.

Run with Debian's interpreter; needs the "divero" fixture.
test_secrets_in_logs.py [IODBC_CLIENT]
"""
import json
import os
import re
import secrets
import unittest

import pyodbc

import endtoend

TAG = secrets.token_hex(4)
ACCESS_KEY_ID = f"AKIDLOGS{TAG.upper()}"
# One marker per secret key; PWD and SessionToken are the real secret and token of a key the
# service is told about, so that the successful connects really use them.
MARKERS = {key: f"Marker{key}{TAG}x" for key in
           ("PWD", "SessionToken", "EncryptedPWD", "ProxyPWD", "ProxyEncryptedPWD", "PASSWORD")}
WRONG_PWD = f"MarkerWrongPWD{TAG}x"
DRIVER_WIDE = f"MarkerDriverWide{TAG}x"
# Each key under another spelling, for the connection strings.
SPELLINGS = {"PWD": "pwd", "SessionToken": "SESSIONTOKEN", "EncryptedPWD": "encryptedpwd",
             "ProxyPWD": "PROXYPWD", "ProxyEncryptedPWD": "proxyEncryptedPwd", "PASSWORD": "Password"}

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
    REGISTRATION = endtoend.Registration(log_level="TRACE", UID=ACCESS_KEY_ID, **MARKERS)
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
    keys = {SPELLINGS[key]: value for key, value in MARKERS.items()}
    keys[SPELLINGS["PWD"]] = pwd
    return endtoend.connection_string(UID=ACCESS_KEY_ID, PWD=None, **keys)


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
            for marker in list(MARKERS.values()) + [WRONG_PWD, DRIVER_WIDE]:
                with self.subTest(file=name, marker=marker):
                    self.assertEqual([], [line for line in text.splitlines() if marker in line])
        # The lines that print the settings are there, masked.
        for pattern in [rf'setting: "{key}" = "\*\*\*"' for key in MARKERS] + \
                       [rf"LogConnectionSettings: {key}: \*\*\*\*\*" for key in MARKERS] + \
                       [r'ODBC setting: "ProxyPWD" = "\*\*\*"']:
            with self.subTest(pattern=pattern):
                self.assertTrue(re.search(pattern, logs["logs"], re.IGNORECASE))
        traced = 'setting: "PROXYPWD" = "***"'
        self.assertTrue(traced in logs["trace"], traced)


if __name__ == "__main__":
    endtoend.main()

#!/usr/bin/python3
"""The settings and answers the README describes as the driver reads and gives them, through pyodbc on
unixODBC: the values that turn a boolean key on, what a connect sends with ConnectionTest=0 under each
metadata method, the SQLSTATE of an expired session token, a paged fetch that meets a server error, and
how long a service that refuses every request holds a call.

Run with Debian's interpreter (it sees python3-pyodbc); needs the "divero" fixture.
test_settings_as_read.py [IODBC_CLIENT]
"""
import contextlib
import json
import os
import sys
import threading
import time
import unittest
import uuid

import pyodbc

import endtoend

sys.path.insert(0, os.path.join(endtoend.SOURCE, "tests", "services", "divero", "tests"))
import keyfile  # noqa: E402 (found once the path is set)
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)

WRONG_SECRET = "NotTheSecretOfThisKey000000000000000000001"


def unique(name):
    return f"{name}-{os.getpid()}-{time.time_ns()}"


def logged(marker=None):
    """The service's logged requests, those sent to the base path /marker/ when one is given."""
    with open(endtoend.service()["request_log"], encoding="utf-8") as f:
        entries = [json.loads(line) for line in f if line.strip()]
    if marker is None:
        return entries
    # Glue's requests go to the base path without the closing slash.
    return [e for e in entries if e.get("path", "").rstrip("/") == f"/{marker}"]


@contextlib.contextmanager
def script(body):
    """A service script for the duration of a with block (tests in parallel share the folder)."""
    path = os.path.join(endtoend.service()["scripts_dir"], f"{uuid.uuid4()}.json")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(body, f)
    os.rename(path + ".tmp", path)
    try:
        yield
    finally:
        os.remove(path)


def change_registered_keys(change):
    keyfile.change_registered_keys(endtoend.service()["credentials_file"], change)


@contextlib.contextmanager
def temporary_key(expired):
    """Temporary keys with a session token that the service knows, expired or not."""
    suffix = uuid.uuid4().hex[:16].upper()
    key = {"access_key_id": f"ASIA{suffix}", "secret_access_key": uuid.uuid4().hex * 2,
           "session_token": "token-" + uuid.uuid4().hex, "expired": expired}
    change_registered_keys(lambda listed: listed + [key])
    try:
        yield key
    finally:
        change_registered_keys(lambda listed: [e for e in listed if e["access_key_id"] != key["access_key_id"]])


def expire(key):
    def mark(listed):
        for entry in listed:
            if entry["access_key_id"] == key["access_key_id"]:
                entry["expired"] = True
        return listed
    change_registered_keys(mark)


class SettingsAsReadTest(unittest.TestCase):
    def connect(self, **keys):
        return pyodbc.connect(endtoend.connection_string(**keys), autocommit=True)

    def test_only_one_and_true_turn_a_boolean_key_on(self):
        # UseResultsetStreaming decides whether rows come from the stream or from GetQueryResults' pages.
        for value, streamed in (("1", True), ("true", True), ("TRUE", True), ("yes", False), ("on", False),
                                ("0", False)):
            with self.subTest(UseResultsetStreaming=value):
                marker = unique("boolean")
                query = f"SELECT 7 AS seven -- {marker}"
                with self.connect(UseResultsetStreaming=value) as connection:
                    self.assertEqual(7, connection.cursor().execute(query).fetchone()[0])
                started = [e for e in logged() if e.get("target") == "ZazireDivero.StartQueryExecution"
                           and marker in e["body"]]
                self.assertEqual(1, len(started))
                # The query's id is in the start's answer only, so its results are found by the later requests.
                pages = [e for e in logged() if e.get("target") == "ZazireDivero.GetQueryResults"
                         and e["seq"] > started[0]["seq"]]
                streams = [e for e in logged() if e["port"] == "stream" and e["seq"] > started[0]["seq"]]
                if streamed:
                    self.assertTrue(streams)
                else:
                    self.assertTrue(pages)

    def test_connection_test_off_still_asks_what_the_metadata_method_needs(self):
        # A wrong secret shows which connects send a request: only a connect that sends one can fail. Auto
        # asks Glue first and, refused there, compares Glue's schemas with a SHOW SCHEMAS query's.
        for method, refused, sent in (("ProxyAPI", True, {"ZazireDivero.GetCatalogs"}),
                                      ("Auto", True, {"AWSGlue.GetCatalogImportStatus", "AWSGlue.GetDatabases",
                                                      "ZazireDivero.StartQueryExecution"}),
                                      ("Glue", False, set()), ("Query", False, set())):
            with self.subTest(MetadataRetrievalMethod=method):
                marker = unique("connection-test")
                keys = dict(ConnectionTest="0", MetadataRetrievalMethod=method, PWD=WRONG_SECRET,
                            EndpointOverride=endtoend.service()["endpoint"] + "/" + marker)
                if refused:
                    with self.assertRaises(pyodbc.Error) as caught:
                        self.connect(**keys)
                    self.assertEqual("28000", caught.exception.args[0], caught.exception)
                else:
                    self.connect(**keys).close()
                self.assertEqual(sent, {e.get("target") for e in logged(marker)})

    def test_an_expired_session_token_is_the_services_expired_token_error(self):
        with temporary_key(expired=True) as key:
            with self.assertRaises(pyodbc.Error) as caught:
                self.connect(UID=key["access_key_id"], PWD=key["secret_access_key"],
                             SessionToken=key["session_token"])
            self.assertEqual("HY000", caught.exception.args[0], caught.exception)
            self.assertIn("ExpiredTokenException", str(caught.exception))
        with temporary_key(expired=False) as key:
            with self.connect(UID=key["access_key_id"], PWD=key["secret_access_key"],
                              SessionToken=key["session_token"]) as connection:
                cursor = connection.cursor()
                self.assertEqual(1, cursor.execute("SELECT 1").fetchone()[0])
                expire(key)
                with self.assertRaises(pyodbc.Error) as caught:
                    cursor.execute("SELECT 2")
                self.assertEqual("HY000", caught.exception.args[0], caught.exception)
                self.assertIn("ExpiredTokenException", str(caught.exception))

    def test_a_server_error_on_a_page_ends_a_paged_fetch_without_a_retry(self):
        marker = unique("page-fault")
        query = f"SELECT n FROM numbers ORDER BY n -- {marker}"
        faults = [{"operation": "GetQueryResults", "kind": "server_error", "skip": 2, "count": 1}]
        with script({"match": query, "page_size": 1000, "faults": faults}):
            with self.connect(UseResultsetStreaming="0") as connection:
                cursor = connection.cursor().execute(query)
                rows = 0
                with self.assertRaises(pyodbc.Error) as caught:
                    while cursor.fetchone() is not None:
                        rows += 1
        # The first page holds the header row besides 999 rows; the third page is refused.
        self.assertEqual(1999, rows)
        self.assertEqual("HY000", caught.exception.args[0], caught.exception)
        self.assertIn("InternalServerException", str(caught.exception))

    def test_a_service_that_refuses_every_request_ends_the_call_within_the_retries_bound(self):
        # Each request is retried ten times over about 25.5 s (50 ms doubling up to 12.8 s); a poll is sent
        # five times, a stream request three times, before the call fails.
        cases = {"poll": ("GetQueryExecution", "unavailable", "ServiceUnavailableException", 5),
                 "stream": ("GetQueryResultsStream", "throttle", "ThrottlingException", 3)}
        outcomes = {}

        def run(name):
            operation, kind, error, _ = cases[name]
            marker = unique(name)
            query = f"SELECT 1 -- {marker}"
            faults = [{"operation": operation, "kind": kind, "count": 1000}]
            with script({"match": query, "faults": faults}), self.connect() as connection:
                started = time.monotonic()
                try:
                    connection.cursor().execute(query).fetchall()
                    outcomes[name] = (None, time.monotonic() - started)
                except pyodbc.Error as caught:
                    outcomes[name] = (caught, time.monotonic() - started)

        threads = [threading.Thread(target=run, args=(name,)) for name in cases]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for name, (_, _, error, requests) in cases.items():
            with self.subTest(failing=name):
                caught, took = outcomes[name]
                self.assertIsNotNone(caught, f"the {name} never failed")
                self.assertEqual("HY000", caught.args[0], caught)
                self.assertIn(error, str(caught))
                self.assertGreater(took, requests * 25.5 * 0.95)
                self.assertLess(took, requests * 25.5 + 30)


if __name__ == "__main__":
    endtoend.main()

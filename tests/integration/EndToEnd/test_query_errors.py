#!/usr/bin/python3
"""A query the service fails reaches every client as a diagnostic carrying the service's reason, and a query
that outlasts pyodbc's timeout is stopped with HYT00.

Run with Debian's interpreter (it sees python3-pyodbc); needs the "divero" fixture.
test_query_errors.py [IODBC_CLIENT]
"""
import json
import os
import time
import unittest

import pyodbc

import endtoend
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)

FAILING = "SELECT * FROM no_such_table"
REASON = "no_such_table"
# The service holds the timed-out query this long at most: an execute that waits for it fails the hang check.
HELD_SECONDS = 25
HANG_LIMIT_SECONDS = 20


def logged_at(path, target):
    """The parsed bodies of the service's logged requests with this path and target."""
    with open(endtoend.service()["request_log"], encoding="utf-8") as f:
        entries = [json.loads(line) for line in f if line.strip()]
    return [json.loads(e["body"]) for e in entries if e.get("path") == path and e.get("target") == target]


class QueryErrorTest(unittest.TestCase):
    def test_pyodbc_raises_the_class_of_its_sqlstate_with_the_reason(self):
        for text in (f"DSN={endtoend.DSN}", endtoend.connection_string()):
            with self.subTest(connection=text.split(";")[0]):
                with pyodbc.connect(text, autocommit=True) as connection:
                    with self.assertRaises(pyodbc.Error) as caught:
                        connection.cursor().execute(FAILING)
                self.assertIn(REASON, str(caught.exception))
                self.assertNotEqual("HYC00", caught.exception.args[0])

    def test_pyodbc_timeout_raises_hyt00_and_the_query_is_stopped(self):
        marker = f"timeout-{os.getpid()}-{time.time_ns()}"
        query = f"SELECT 1 -- {marker}"
        script = os.path.join(endtoend.service()["scripts_dir"], f"{marker}.json")
        with open(script + ".tmp", "w", encoding="utf-8") as f:
            json.dump({"match": query, "states": [{"state": "RUNNING", "seconds": HELD_SECONDS}]}, f)
        os.rename(script + ".tmp", script)
        # This test's requests go to a base path of their own, where the request log finds them.
        endpoint = endtoend.service()["endpoint"] + "/" + marker
        try:
            with pyodbc.connect(endtoend.connection_string(EndpointOverride=endpoint), autocommit=True) as connection:
                # pyodbc sets it as each statement's SQL_ATTR_QUERY_TIMEOUT.
                connection.timeout = 1
                cursor = connection.cursor()
                started = time.monotonic()
                with self.assertRaises(pyodbc.Error) as caught:
                    cursor.execute(query)
                took = time.monotonic() - started
                self.assertEqual("HYT00", caught.exception.args[0], caught.exception)
                self.assertIn("Timeout expired", str(caught.exception))
                self.assertGreaterEqual(took, 1.0)
                self.assertLess(took, HANG_LIMIT_SECONDS)
                self.assertEqual(1, cursor.execute("SELECT 1").fetchone()[0])
        finally:
            os.remove(script)
        path = "/" + marker + "/"
        polled = {body["QueryExecutionId"] for body in logged_at(path, "ZazireDivero.GetQueryExecution")}
        stopped = [body["QueryExecutionId"] for body in logged_at(path, "ZazireDivero.StopQueryExecution")]
        self.assertEqual(1, len(stopped), stopped)
        self.assertIn(stopped[0], polled)

    def test_isql_prints_the_diagnostic(self):
        run = endtoend.run_client(["isql", "-v", "-b", endtoend.DSN], stdin=f"{FAILING}\n")
        self.assertIn(REASON, run.stdout + run.stderr)
        self.assertNotIn("not available in this build", run.stdout + run.stderr)

    def test_perl_dbd_odbc_dies_with_the_reason(self):
        script = ("use strict; use DBI; my $h = DBI->connect(\"dbi:ODBC:$ARGV[0]\", undef, undef, "
                  "{RaiseError => 1, PrintError => 0}); eval { $h->do($ARGV[1]) }; print \"error: $@\";")
        run = endtoend.run_client(["perl", "-e", script, f"DSN={endtoend.DSN}", FAILING])
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertIn(REASON, run.stdout)

    def test_iodbc_client_reads_the_diagnostic(self):
        endtoend.require_iodbc_client(self)
        run = endtoend.run_client([endtoend.IODBC_CLIENT, endtoend.IODBC, f"DSN={endtoend.DSN}", FAILING], manager="iODBC")
        self.assertEqual(1, run.returncode, run.stdout + run.stderr)
        self.assertIn("SQLExecDirectW failed", run.stdout)
        self.assertIn(REASON, run.stdout)


if __name__ == "__main__":
    endtoend.main()

#!/usr/bin/python3
"""A query the service fails reaches every client as a diagnostic carrying the service's reason.

Run with Debian's interpreter (it sees python3-pyodbc); needs the "divero" fixture.
test_query_errors.py [IODBC_CLIENT]
"""
import subprocess
import sys
import unittest

import pyodbc

import endtoend

IODBC_CLIENT = None
REGISTRATION = None
FAILING = "SELECT * FROM no_such_table"
REASON = "no_such_table"


def setUpModule():
    global REGISTRATION
    REGISTRATION = endtoend.Registration()
    REGISTRATION.apply("unixODBC")


def tearDownModule():
    REGISTRATION.close()


def run_client(arguments, manager="unixODBC", stdin=""):
    return subprocess.run(arguments, input=stdin, capture_output=True, text=True, timeout=300,
                          env=REGISTRATION.environment(manager))


class QueryErrorTest(unittest.TestCase):
    def test_pyodbc_raises_the_class_of_its_sqlstate_with_the_reason(self):
        for text in (f"DSN={endtoend.DSN}", endtoend.connection_string()):
            with self.subTest(connection=text.split(";")[0]):
                with pyodbc.connect(text, autocommit=True) as connection:
                    with self.assertRaises(pyodbc.Error) as caught:
                        connection.cursor().execute(FAILING)
                self.assertIn(REASON, str(caught.exception))
                self.assertNotEqual("HYC00", caught.exception.args[0])

    def test_isql_prints_the_diagnostic(self):
        run = run_client(["isql", "-v", "-b", endtoend.DSN], stdin=f"{FAILING}\n")
        self.assertIn(REASON, run.stdout + run.stderr)
        self.assertNotIn("not available in this build", run.stdout + run.stderr)

    def test_perl_dbd_odbc_dies_with_the_reason(self):
        script = ("use strict; use DBI; my $h = DBI->connect(\"dbi:ODBC:$ARGV[0]\", undef, undef, "
                  "{RaiseError => 1, PrintError => 0}); eval { $h->do($ARGV[1]) }; print \"error: $@\";")
        run = run_client(["perl", "-e", script, f"DSN={endtoend.DSN}", FAILING])
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertIn(REASON, run.stdout)

    @unittest.skipUnless(IODBC_CLIENT or len(sys.argv) > 1, "no iODBC client given")
    def test_iodbc_client_reads_the_diagnostic(self):
        run = run_client([IODBC_CLIENT, endtoend.IODBC, f"DSN={endtoend.DSN}", FAILING], manager="iODBC")
        self.assertEqual(1, run.returncode, run.stdout + run.stderr)
        self.assertIn("SQLExecDirectW failed", run.stdout)
        self.assertIn(REASON, run.stdout)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        IODBC_CLIENT = sys.argv.pop(1)
    unittest.main(verbosity=2)

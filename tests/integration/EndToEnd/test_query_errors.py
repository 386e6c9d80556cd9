#!/usr/bin/python3
"""A query the service fails reaches every client as a diagnostic carrying the service's reason.

Run with Debian's interpreter (it sees python3-pyodbc); needs the "divero" fixture.
test_query_errors.py [IODBC_CLIENT]
"""
import unittest

import pyodbc

import endtoend
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)

FAILING = "SELECT * FROM no_such_table"
REASON = "no_such_table"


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

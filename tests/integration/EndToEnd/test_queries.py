#!/usr/bin/python3
"""Rows, catalog calls and query diagnostics through real clients on the local Divero service.

Run with Debian's interpreter (it sees python3-pyodbc); needs the "divero" fixture.
test_queries.py [IODBC_CLIENT]
"""
import datetime
import decimal
import hashlib
import os
import re
import subprocess
import threading
import time
import unittest

import pyodbc

import endtoend
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)

SAMPLE = "SELECT id, name, big, small, tiny, ratio, weight, flag, day, ts, price, bin, code, note FROM sample ORDER BY id"
# The seeded rows of "sample" as Python values (the fixture's varbinary "hello" is its UTF-8 bytes).
SAMPLE_ROWS = [
    (1, "alpha", 9007199254740993, 300, 7, 1.5, 0.25, True, datetime.date(2024, 1, 31),
     datetime.datetime(2024, 1, 31, 12, 34, 56, 789000), decimal.Decimal("12.50"), b"hello", "abc", "first row"),
    (2, "beta", -5, -300, -7, -2.75, 3.5, False, datetime.date(1999, 12, 31),
     datetime.datetime(1999, 12, 31, 23, 59, 59), decimal.Decimal("0.05"), b"", "xyz", "second row"),
    (3,) + (None,) * 13,
]
# The columns of "sample" as SQLColumns gives them: name, SQL type, Divero type name and size (complex
# types are text of ComplexTypeColumnLength, string of StringColumnLength, varbinary of BinaryColumnLength).
SAMPLE_COLUMNS = [
    ("id", pyodbc.SQL_INTEGER, "integer", 10), ("name", pyodbc.SQL_VARCHAR, "varchar", 40),
    ("big", pyodbc.SQL_BIGINT, "bigint", 19), ("small", pyodbc.SQL_SMALLINT, "smallint", 5),
    ("tiny", pyodbc.SQL_TINYINT, "tinyint", 3), ("ratio", pyodbc.SQL_DOUBLE, "double", 53),
    ("weight", pyodbc.SQL_REAL, "float", 24), ("flag", pyodbc.SQL_BIT, "boolean", 1),
    ("day", pyodbc.SQL_TYPE_DATE, "date", 10), ("ts", pyodbc.SQL_TYPE_TIMESTAMP, "timestamp", 23),
    ("price", pyodbc.SQL_DECIMAL, "decimal", 10), ("bin", pyodbc.SQL_VARBINARY, "varbinary", 32767),
    ("tags", pyodbc.SQL_VARCHAR, "array", 65535), ("attrs", pyodbc.SQL_VARCHAR, "map", 65535),
    ("point", pyodbc.SQL_VARCHAR, "struct", 65535), ("code", pyodbc.SQL_CHAR, "char", 3),
    ("note", pyodbc.SQL_VARCHAR, "string", 255),
]
NUMBERS = "SELECT n, label FROM numbers ORDER BY n"
WIDE = "grüße – 東京 – 🦉"


def numbers_digest(rows):
    digest = hashlib.sha256()
    for n, label in rows:
        digest.update(f"{int(n)}:{label}\n".encode())
    return digest.hexdigest()


NUMBERS_DIGEST = numbers_digest((n, f"row {n}") for n in range(1, 3001))
# The result stream, pages (UseResultsetStreaming=0), and pages fetched ahead on a worker.
READ_PATHS = ({}, {"UseResultsetStreaming": "0"},
              {"UseResultsetStreaming": "0", "RowsToFetchPerBlock": "7", "UseMultipleBuffering": "1",
               "NumResultSetBuffers": "3"})


def connect(**overrides):
    return pyodbc.connect(endtoend.connection_string(**overrides), autocommit=True)


class PyodbcTest(unittest.TestCase):
    def test_select_over_every_type_gives_the_seeded_values(self):
        for text in (f"DSN={endtoend.DSN}", endtoend.connection_string()):
            with self.subTest(connection=text.split(";")[0]):
                with pyodbc.connect(text, autocommit=True) as connection:
                    rows = [tuple(row) for row in connection.execute(SAMPLE).fetchall()]
                self.assertEqual(SAMPLE_ROWS, rows)

    def test_tables_and_columns_list_the_seeded_catalog(self):
        with connect() as connection:
            tables = {row.table_name for row in connection.cursor().tables(schema="default")}
            self.assertTrue({"sample", "numbers", "events"} <= tables, tables)
            columns = [(row.column_name, row.data_type, row.type_name, row.column_size)
                       for row in connection.cursor().columns(table="sample")]
        self.assertEqual(SAMPLE_COLUMNS, columns)

    def test_sql_error_raises_with_the_service_reason(self):
        with connect() as connection:
            with self.assertRaises(pyodbc.ProgrammingError) as caught:
                connection.execute("SELECT * FROM no_such_table")
            self.assertIn("no_such_table", str(caught.exception))
            self.assertEqual([(1,)], [tuple(r) for r in connection.execute("SELECT 1").fetchall()])

    def test_the_3000_rows_read_whole_and_in_order_streamed_paged_and_prefetched(self):
        for keys in READ_PATHS:
            with self.subTest(**keys):
                with connect(**keys) as connection:
                    rows = connection.execute(NUMBERS).fetchall()
                self.assertEqual(3000, len(rows))
                self.assertEqual(NUMBERS_DIGEST, numbers_digest(rows))

    def test_wide_text_round_trips(self):
        with connect() as connection:
            value = connection.execute(f"SELECT '{WIDE}' AS w").fetchval()
        self.assertEqual(WIDE, value)

    def test_cancel_from_a_second_thread_ends_with_hy008_and_the_connection_stays_usable(self):
        marker = f"cancel-{os.getpid()}-{time.time_ns()}"
        query = f"SELECT 1 -- {marker}"
        scripts = endtoend.service()["scripts_dir"]
        path = os.path.join(scripts, f"{marker}.json")
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            f.write('{"match": "%s", "states": [{"state": "RUNNING"}]}' % query)
        os.rename(path + ".tmp", path)
        try:
            with connect() as connection:
                cursor = connection.cursor()
                threading.Timer(1.0, cursor.cancel).start()
                with self.assertRaises(pyodbc.Error) as caught:
                    cursor.execute(query)
                self.assertEqual("HY008", caught.exception.args[0])
                self.assertEqual(1, connection.execute("SELECT 1").fetchval())
        finally:
            os.remove(path)
        with open(endtoend.service()["request_log"], encoding="utf-8") as f:
            self.assertIn("ZazireDivero.StopQueryExecution", f.read())


class ClientsTest(unittest.TestCase):

    def test_isql_rows_catalog_and_diagnostic(self):
        run = endtoend.run_client(["isql", "-v", "-b", "-d|", endtoend.DSN],
                              stdin=f"{SAMPLE}\nhelp\nSELECT * FROM no_such_table\n{NUMBERS}\n")
        self.assertIn("1|alpha|9007199254740993", run.stdout)
        self.assertIn("sample", run.stdout)
        self.assertIn("no_such_table", run.stdout + run.stderr)
        self.assertIn("3000|row 3000", run.stdout)

    def test_isql_reads_the_3000_rows_whole_and_in_order_streamed_paged_and_prefetched(self):
        for keys in READ_PATHS:
            with self.subTest(**keys):
                registration = endtoend.Registration(**keys)
                try:
                    run = subprocess.run(["isql", "-v", "-b", "-d|", endtoend.DSN], input=f"{NUMBERS}\n",
                                         capture_output=True, text=True, timeout=300,
                                         env=registration.environment())
                finally:
                    registration.close()
                rows = [line.split("|") for line in run.stdout.splitlines() if re.fullmatch(r"\d+\|row \d+", line)]
                self.assertEqual(3000, len(rows), run.stdout[-2000:] + run.stderr)
                self.assertEqual(NUMBERS_DIGEST, numbers_digest(rows))

    def test_isql_runs_show_describe_and_a_statement_closed_by_a_comment(self):
        # isql prepares each statement, then executes it.
        run = endtoend.run_client(["isql", "-v", "-b", "-d|", endtoend.DSN],
                                  stdin="SHOW TABLES\nDESCRIBE sample\nSELECT 41 + 1 AS x; -- the end\n")
        self.assertNotIn("ERROR", run.stdout + run.stderr)
        lines = [line.strip() for line in run.stdout.splitlines()]
        self.assertIn("sample", lines, run.stdout)
        self.assertTrue(any(line.startswith("id") and "integer" in line for line in lines), run.stdout)
        self.assertIn("42", lines, run.stdout)

    def test_isql_help_lists_the_columns_of_a_table(self):
        run = endtoend.run_client(["isql", "-v", "-b", "-d|", endtoend.DSN], stdin="help sample\n")
        columns = [line for line in run.stdout.splitlines() if "|sample|" in line]
        self.assertEqual(17, len(columns), run.stdout)

    def test_iusql_wide_text_round_trips(self):
        run = endtoend.run_client(["iusql", "-v", "-b", endtoend.DSN], stdin=f"SELECT '{WIDE}' AS w\n")
        self.assertIn(WIDE, run.stdout)

    def test_perl_selectall_arrayref_gives_the_seeded_values(self):
        script = ("use strict; use DBI; my $h = DBI->connect(\"dbi:ODBC:$ARGV[0]\", undef, undef, {RaiseError => 1});"
                  "for my $r (@{$h->selectall_arrayref($ARGV[1])}) { print join('|', map { defined $_ ? $_ : 'NULL' } @$r), \"\\n\" }")
        run = endtoend.run_client(["perl", "-e", script, f"DSN={endtoend.DSN}", SAMPLE])
        self.assertEqual(0, run.returncode, run.stderr)
        # SAMPLE_ROWS as DBI gives them, in text: booleans as 1 and 0, binary as its bytes, and, like
        # every exact number below 1 in text, 0.05 without its leading zero.
        self.assertEqual(["1|alpha|9007199254740993|300|7|1.5|0.25|1|2024-01-31|2024-01-31 12:34:56.789|12.50|hello|"
                          "abc|first row",
                          "2|beta|-5|-300|-7|-2.75|3.5|0|1999-12-31|1999-12-31 23:59:59|.05||xyz|second row",
                          "3|" + "|".join(["NULL"] * 13)], run.stdout.split("\n")[:3])

    def test_iodbc_rows_and_wide_text(self):
        endtoend.require_iodbc_client(self)
        run = endtoend.run_client([endtoend.IODBC_CLIENT, endtoend.IODBC, f"DSN={endtoend.DSN}",
                               f"SELECT id, name, '{WIDE}' FROM sample ORDER BY id"], manager="iODBC")
        self.assertEqual(0, run.returncode, run.stdout)
        self.assertIn(f"1|alpha|{WIDE}", run.stdout)



if __name__ == "__main__":
    endtoend.main()

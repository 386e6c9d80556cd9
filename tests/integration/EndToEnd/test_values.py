#!/usr/bin/python3
"""Values read through pyodbc (unixODBC) exactly as the local Divero service sent them.

Run with Debian's interpreter (it sees python3-pyodbc); needs the "divero" fixture.
test_values.py [IODBC_CLIENT]
"""
import json
import os
import unittest
import uuid

import pyodbc

import endtoend
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)

# The result stream, pages (UseResultsetStreaming=0), and pages fetched ahead on a worker.
READ_PATHS = ({}, {"UseResultsetStreaming": "0"},
              {"UseResultsetStreaming": "0", "RowsToFetchPerBlock": "7", "UseMultipleBuffering": "1",
               "NumResultSetBuffers": "3"})
PAIR = "\U0001F600"
# Text beyond the basic plane that pyodbc reads in pieces: pairs after 0 to 7 other characters, so
# that one straddles every piece's end; 3,000 pairs, and long runs with a single character in front.
WIDE_VALUES = (["a" + PAIR, PAIR * 4, PAIR * 3000, "x" + PAIR * 5000, "東" * 3 + PAIR * 2100]
               + ["x" * lead + (PAIR + "y") * 1500 for lead in range(8)])
DOUBLES = ["1.0E-5", "-8117399.161206349", "0.3", "0.7", "2.675", "1.7976931348623157E308", "4.9E-324"]


class Scripted:
    """A query of its own whose one-column result the service answers from the rows given."""

    def __init__(self, column_type, values):
        self.query = f"SELECT v FROM scripted -- values-{uuid.uuid4().hex}"
        script = {"match": self.query, "queued_seconds": 0, "running_seconds": 0,
                  "columns": [{"name": "v", "type": column_type}], "rows": [[v] for v in values]}
        folder = endtoend.service()["scripts_dir"]
        self.path = os.path.join(folder, uuid.uuid4().hex + ".json")
        with open(self.path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(script, f, ensure_ascii=False)
        os.rename(self.path + ".tmp", self.path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        os.unlink(self.path)


def connect(**overrides):
    return pyodbc.connect(endtoend.connection_string(**overrides), autocommit=True)


class ValuesTest(unittest.TestCase):
    def test_wide_text_beyond_the_basic_plane_reads_whole(self):
        with Scripted("varchar", WIDE_VALUES) as scripted:
            for keys in READ_PATHS:
                with self.subTest(**keys), connect(**keys) as connection:
                    values = [row[0] for row in connection.execute(scripted.query).fetchall()]
                    for expected, value in zip(WIDE_VALUES, values):
                        self.assertEqual(len(expected), len(value), f"NUL at {value.find(chr(0))}")
                        self.assertEqual(expected, value)
                    self.assertEqual(len(WIDE_VALUES), len(values))

    def test_doubles_read_as_the_double_nearest_the_text(self):
        with Scripted("double", DOUBLES) as scripted:
            for keys in READ_PATHS:
                with self.subTest(**keys), connect(**keys) as connection:
                    values = [row[0] for row in connection.execute(scripted.query).fetchall()]
                    self.assertEqual([float(text) for text in DOUBLES], values)
                    self.assertEqual(["1e-05", "-8117399.161206349", "0.3", "0.7", "2.675",
                                      "1.7976931348623157e+308", "5e-324"], [repr(v) for v in values])


if __name__ == "__main__":
    endtoend.main()

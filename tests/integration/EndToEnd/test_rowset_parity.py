#!/usr/bin/python3
"""Bound rowsets from the Divero library through unixODBC hold what single-row fetches give.

Run with Debian's interpreter; needs the "divero" fixture. The ODBC calls go through ctypes, as an
application in C makes them: column-wise bound arrays of several rows, against SQLFetch one row at
a time with the columns bound, and against SQLGetData.
test_rowset_parity.py [IODBC_CLIENT]
"""
import ctypes
import unittest

import endtoend
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)

SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT = 1, 2, 3
SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3 = 200, 3
SQL_ATTR_ROW_ARRAY_SIZE, SQL_ATTR_ROW_STATUS_PTR, SQL_ATTR_ROWS_FETCHED_PTR = 27, 25, 26
SQL_NTS, SQL_NULL_DATA, SQL_NO_DATA, SQL_FETCH_NEXT, SQL_CLOSE, SQL_UNBIND = -3, -1, 100, 1, 0, 2
SQL_C_CHAR, SQL_C_WCHAR = 1, -8
SQL_ROW_SUCCESS, SQL_ROW_NOROW = 0, 3
# Room for any value of the queries below, NUL included, as narrow or as wide text.
WIDTH = {SQL_C_CHAR: 400, SQL_C_WCHAR: 800}

QUERIES = [
    # Every type of the sample table, its NULL row among them.
    "SELECT * FROM sample ORDER BY id",
    # 3000 rows over several result pages: rowsets cross page borders and the last one is short.
    "SELECT n, label FROM numbers ORDER BY n",
]

HANDLE = ctypes.c_void_p
LEN = ctypes.c_int64


def odbc():
    library = ctypes.CDLL("libodbc.so.2")
    signatures = {
        "SQLAllocHandle": [ctypes.c_short, HANDLE, ctypes.POINTER(HANDLE)],
        "SQLSetEnvAttr": [HANDLE, ctypes.c_int, ctypes.c_void_p, ctypes.c_int],
        "SQLDriverConnect": [HANDLE, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_short, ctypes.c_void_p,
                             ctypes.c_short, ctypes.c_void_p, ctypes.c_ushort],
        "SQLExecDirect": [HANDLE, ctypes.c_char_p, ctypes.c_int],
        "SQLNumResultCols": [HANDLE, ctypes.POINTER(ctypes.c_short)],
        "SQLSetStmtAttr": [HANDLE, ctypes.c_int, ctypes.c_void_p, ctypes.c_int],
        "SQLBindCol": [HANDLE, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, LEN, ctypes.POINTER(LEN)],
        "SQLFetchScroll": [HANDLE, ctypes.c_short, LEN],
        "SQLFetch": [HANDLE],
        "SQLGetData": [HANDLE, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, LEN, ctypes.POINTER(LEN)],
        "SQLFreeStmt": [HANDLE, ctypes.c_ushort],
        "SQLFreeHandle": [ctypes.c_short, HANDLE],
        "SQLDisconnect": [HANDLE],
        "SQLGetDiagRec": [ctypes.c_short, HANDLE, ctypes.c_short, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int),
                          ctypes.c_char_p, ctypes.c_short, ctypes.POINTER(ctypes.c_short)],
    }
    for name, arguments in signatures.items():
        getattr(library, name).argtypes = arguments
        getattr(library, name).restype = ctypes.c_short
    return library


class Statement:
    """One connection and statement on the registered DSN."""

    def __init__(self, api):
        self.api = api
        self.env, self.dbc, self.stmt = HANDLE(), HANDLE(), HANDLE()
        self.check(api.SQLAllocHandle(SQL_HANDLE_ENV, None, ctypes.byref(self.env)), "SQLAllocHandle")
        self.check(api.SQLSetEnvAttr(self.env, SQL_ATTR_ODBC_VERSION, SQL_OV_ODBC3, 0), "SQLSetEnvAttr")
        self.check(api.SQLAllocHandle(SQL_HANDLE_DBC, self.env, ctypes.byref(self.dbc)), "SQLAllocHandle")
        text = f"DSN={endtoend.DSN}".encode()
        self.check(api.SQLDriverConnect(self.dbc, None, text, SQL_NTS, None, 0, None, 0), "SQLDriverConnect",
                   SQL_HANDLE_DBC, self.dbc)
        self.check(api.SQLAllocHandle(SQL_HANDLE_STMT, self.dbc, ctypes.byref(self.stmt)), "SQLAllocHandle")

    def close(self):
        self.api.SQLFreeHandle(SQL_HANDLE_STMT, self.stmt)
        self.api.SQLDisconnect(self.dbc)
        self.api.SQLFreeHandle(SQL_HANDLE_DBC, self.dbc)
        self.api.SQLFreeHandle(SQL_HANDLE_ENV, self.env)

    def check(self, result, call, handle_type=SQL_HANDLE_STMT, handle=None):
        if result not in (0, 1):
            state = ctypes.create_string_buffer(6)
            message = ctypes.create_string_buffer(1024)
            native, length = ctypes.c_int(), ctypes.c_short()
            self.api.SQLGetDiagRec(handle_type, handle if handle is not None else self.stmt, 1, state,
                                   ctypes.byref(native), message, 1024, ctypes.byref(length))
            raise AssertionError(f"{call} answered {result}: {state.value} {message.value}")

    def execute(self, sql):
        self.api.SQLFreeStmt(self.stmt, SQL_CLOSE)
        self.api.SQLFreeStmt(self.stmt, SQL_UNBIND)
        self.check(self.api.SQLExecDirect(self.stmt, sql.encode(), SQL_NTS), "SQLExecDirect")
        count = ctypes.c_short()
        self.check(self.api.SQLNumResultCols(self.stmt, ctypes.byref(count)), "SQLNumResultCols")
        return count.value

    def bound_rows(self, sql, c_type, rowset_size):
        """Every row through bound column-wise arrays of rowset_size rows: (length, bytes) per cell."""
        columns = self.execute(sql)
        width = WIDTH[c_type]
        statuses = (ctypes.c_ushort * rowset_size)()
        fetched = ctypes.c_uint64()
        for attribute, value in ((SQL_ATTR_ROW_ARRAY_SIZE, rowset_size),
                                 (SQL_ATTR_ROW_STATUS_PTR, ctypes.addressof(statuses)),
                                 (SQL_ATTR_ROWS_FETCHED_PTR, ctypes.addressof(fetched))):
            self.check(self.api.SQLSetStmtAttr(self.stmt, attribute, value, 0), "SQLSetStmtAttr")
        arrays = []
        for column in range(1, columns + 1):
            data = ctypes.create_string_buffer(width * rowset_size)
            lengths = (LEN * rowset_size)()
            self.check(self.api.SQLBindCol(self.stmt, column, c_type, data, width, lengths), "SQLBindCol")
            arrays.append((data, lengths))
        rows = []
        while True:
            result = self.api.SQLFetchScroll(self.stmt, SQL_FETCH_NEXT, 0)
            if result == SQL_NO_DATA:
                break
            self.check(result, "SQLFetchScroll")
            expected = [SQL_ROW_SUCCESS] * fetched.value + [SQL_ROW_NOROW] * (rowset_size - fetched.value)
            if list(statuses) != expected:
                raise AssertionError(f"row statuses {list(statuses)} after {len(rows)} rows")
            for row in range(fetched.value):
                rows.append(tuple(Cell(data.raw[row * width:(row + 1) * width], lengths[row], c_type)
                                  for data, lengths in arrays))
        self.check(self.api.SQLSetStmtAttr(self.stmt, SQL_ATTR_ROW_ARRAY_SIZE, 1, 0), "SQLSetStmtAttr")
        return rows

    def got_rows(self, sql, c_type):
        """Every row one SQLFetch at a time, each value through SQLGetData."""
        columns = self.execute(sql)
        width = WIDTH[c_type]
        rows = []
        while self.api.SQLFetch(self.stmt) != SQL_NO_DATA:
            row = []
            for column in range(1, columns + 1):
                data = ctypes.create_string_buffer(width)
                length = LEN()
                self.check(self.api.SQLGetData(self.stmt, column, c_type, data, width, ctypes.byref(length)),
                           "SQLGetData")
                row.append(Cell(data.raw, length.value, c_type))
            rows.append(tuple(row))
        return rows


def Cell(raw, length, c_type):
    """A cell as the application reads it: NULL, or its length and the text before the terminator."""
    if length == SQL_NULL_DATA:
        return None
    unit = 1 if c_type == SQL_C_CHAR else 2
    return (length, raw[:length + unit])


class RowsetParityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.statement = Statement(odbc())

    @classmethod
    def tearDownClass(cls):
        cls.statement.close()

    def test_rowsets_hold_the_rows_of_single_row_fetches(self):
        for sql in QUERIES:
            for c_type in (SQL_C_CHAR, SQL_C_WCHAR):
                single = self.statement.bound_rows(sql, c_type, 1)
                self.assertGreaterEqual(len(single), 3)
                self.assertEqual(single, self.statement.got_rows(sql, c_type))
                for rowset_size in (2, 10, 7):
                    with self.subTest(sql=sql, c_type=c_type, rowset=rowset_size):
                        self.assertEqual(single, self.statement.bound_rows(sql, c_type, rowset_size))

    def test_one_rowset_holds_the_sample_table_with_its_null_row(self):
        rows = self.statement.bound_rows(QUERIES[0], SQL_C_CHAR, 10)
        self.assertEqual(3, len(rows))
        self.assertEqual(17, len(rows[0]))
        self.assertEqual((1, b"1\0"), rows[0][0])
        self.assertEqual((5, b"alpha\0"), rows[0][1])
        self.assertEqual((1, b"3\0"), rows[2][0])
        self.assertIsNone(rows[2][1])


if __name__ == "__main__":
    endtoend.main()

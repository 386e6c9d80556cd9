"""The benchmark's tables: their columns for the local service and for PostgreSQL, the SQL that
makes their rows, and the value checksum of a result stream computed as the C side computes it."""
import json
import struct

FNV_OFFSET = 1469598103934665603
FNV_PRIME = 1099511628211
MASK = (1 << 64) - 1
TEXT_ROOM = 256

_DAY = "date('2000-01-01', '+' || (x % 10000) || ' days')"
_STAMP = ("printf('%s %02d:%02d:%02d.%03d', date('2001-01-01', '+' || (x % 5000) || ' days'), "
          "x % 24, x % 60, (x * 7) % 60, x % 1000)")

# name, service type, SQLite expression over the row number x, PostgreSQL type
NARROW = [
    ("id", "bigint", "x", "bigint"),
    ("amount", "double", "x * 0.25", "double precision"),
    ("label", "varchar(16)", "printf('r%09d', x)", "varchar(16)"),
    ("day", "date", _DAY, "date"),
]

WIDE = [
    ("c01", "bigint", "x", "bigint"),
    ("c02", "integer", "x % 100000", "integer"),
    ("c03", "smallint", "x % 30000", "smallint"),
    ("c04", "tinyint", "x % 100", "smallint"),
    ("c05", "boolean", "CASE WHEN x % 2 = 0 THEN 'true' ELSE 'false' END", "boolean"),
    ("c06", "double", "x * 0.25", "double precision"),
    ("c07", "float", "(x % 1000) * 0.5", "real"),
    ("c08", "decimal(18,2)", "printf('%.2f', x * 0.25)", "numeric(18,2)"),
    ("c09", "varchar(16)", "printf('r%09d', x)", "varchar(16)"),
    ("c10", "char(8)", "printf('c%07d', x % 10000000)", "char(8)"),
    ("c11", "date", _DAY, "date"),
    ("c12", "timestamp", _STAMP, "timestamp(3)"),
    ("c13", "bigint", "CASE WHEN x % 10 = 0 THEN NULL ELSE x * 3 END", "bigint"),
    ("c14", "varchar(32)", "printf('some longer text %09d', x)", "varchar(32)"),
    ("c15", "double", "-(x % 5000) * 0.75", "double precision"),
    ("c16", "integer", "-(x % 70000)", "integer"),
    ("c17", "date", "date('1990-06-15', '+' || (x % 3000) || ' days')", "date"),
    ("c18", "timestamp", "printf('%s 12:%02d:00.000', date('2010-03-01', '+' || (x % 900) || ' days'), x % 60)",
     "timestamp(3)"),
    ("c19", "varchar(8)", "CASE WHEN x % 7 = 0 THEN NULL ELSE printf('v%06d', x % 1000000) END", "varchar(8)"),
    ("c20", "boolean", "CASE WHEN x % 3 = 0 THEN 'true' ELSE 'false' END", "boolean"),
]

TABLES = {"narrow": NARROW, "wide": WIDE}


def rows_sql(columns, count):
    values = ", ".join(expression for _, _, expression, _ in columns)
    return (f"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < {count}) "
            f"SELECT {values} FROM c")


def fixture_table(name, columns, count):
    return {"name": name, "comment": f"{count} benchmark rows",
            "columns": [{"name": n, "type": t} for n, t, _, _ in columns],
            "rows_sql": rows_sql(columns, count)}


def postgres_ddl(name, columns):
    return f"CREATE TABLE {name} (" + ", ".join(f"{n} {t}" for n, _, _, t in columns) + ")"


def _kind(service_type):
    base = service_type.split("(")[0]
    kinds = {"bigint": "int", "integer": "int", "int": "int", "smallint": "int", "tinyint": "int",
             "boolean": "bit", "double": "double", "decimal": "double", "float": "real", "real": "real",
             "date": "date", "timestamp": "timestamp"}
    return kinds.get(base, "char")


def _fnv(text):
    value = FNV_OFFSET
    for byte in text.encode("utf-8")[:TEXT_ROOM - 1]:
        value = ((value ^ byte) * FNV_PRIME) & MASK
    return value


def _date_sum(text):
    return int(text[0:4]) * 10000 + int(text[5:7]) * 100 + int(text[8:10])


def _timestamp_sum(text):
    day = _date_sum(text) * 1000000
    clock = int(text[11:13]) * 10000 + int(text[14:16]) * 100 + int(text[17:19]) if len(text) >= 19 else 0
    digits = (text[20:29] + "000000000")[:9] if len(text) > 20 else "0"
    return day + clock + int(digits) // 1000000


def cell_checksum(kind, text):
    """What BenchColumns.h CellChecksum gives for the cell that this text converts to."""
    if text is None:
        return 7
    if kind == "int":
        return int(text) & MASK
    if kind == "bit":
        return 1 if text[:1] in ("t", "1") else 0
    if kind == "double":
        return int(float(text) * 100.0) & MASK
    if kind == "real":
        single = struct.unpack("f", struct.pack("f", float(text)))[0]
        return int(single * 100.0) & MASK
    if kind == "date":
        return _date_sum(text)
    if kind == "timestamp":
        return _timestamp_sum(text)
    return _fnv(text)


def stream_rows(path, limit=None):
    """The column types and the rows (lists of text or None) of a stream file, or its first
    limit rows."""
    with open(path, encoding="utf-8") as f:
        metadata = json.loads(f.readline())
        infos = metadata.get("columnInfo") or metadata.get("ColumnInfo")
        types = [i.get("type") or i.get("Type") for i in infos]
        f.readline()
        rows = []
        for line in f:
            if not line.startswith("{") or len(rows) == limit:
                break
            data = json.loads(line).get("data")
            rows.append([next(iter(d.values())) if d else None for d in data])
        return types, rows


def stream_checksum(path):
    """Rows and value checksum of a stream file, independently of the C floor."""
    types, rows = stream_rows(path)
    kinds = [_kind(t) for t in types]
    total = 0
    for row in rows:
        for kind, text in zip(kinds, row):
            total = (total + cell_checksum(kind, text)) & MASK
    return len(rows), total

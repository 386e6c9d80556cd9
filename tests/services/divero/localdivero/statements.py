"""Running one query text: SHOW and DESCRIBE from the catalog, everything else on SQLite."""
import collections.abc
import re
import sqlite3

from . import typenames
from .catalog import name_pattern

_IDENT = r'(?:`([^`]*)`|"([^"]*)"|([A-Za-z_][\w]*))'
_SHOW_SCHEMAS = re.compile(r"^SHOW\s+(?:SCHEMAS|DATABASES)(?:\s+LIKE\s+'([^']*)')?\s*;?\s*$",
                           re.IGNORECASE)
_SHOW_TABLES = re.compile(r"^SHOW\s+TABLES(?:\s+(?:IN|FROM)\s+" + _IDENT + r")?"
                          r"(?:\s+(?:LIKE\s+)?'([^']*)')?\s*;?\s*$", re.IGNORECASE)
_DESCRIBE = re.compile(r"^(?:DESCRIBE|DESC)\s+(?:FORMATTED\s+|EXTENDED\s+)?" + _IDENT +
                       r"(?:\s*\.\s*" + _IDENT + r")?\s*;?\s*$", re.IGNORECASE)
_COMMENTS = re.compile(r"(--[^\n]*(\n|$))|(/\*.*?\*/)", re.DOTALL)
_TYPED_LITERAL = re.compile(r"\b(?:DATE|TIMESTAMP|TIME)\s+'", re.IGNORECASE)
_CAST_ALIAS = re.compile(r"CAST\s*\(.+?\s+AS\s+([A-Za-z]+(?:\s*\(\s*\d+(?:\s*,\s*\d+)?\s*\))?)"
                         r"\s*\)\s*(?:AS\s+)?[\"`]?(\w+)", re.IGNORECASE | re.DOTALL)
_CAST_NAME = re.compile(r"^CAST\s*\(.*\s+AS\s+"
                        r"([A-Za-z]+(?:\s*\(\s*\d+(?:\s*,\s*\d+)?\s*\))?)\s*\)$",
                        re.IGNORECASE | re.DOTALL)

_EMPTY_LIMIT = re.compile(r"\s+LIMIT\s+0\s*$", re.IGNORECASE)
_PLAIN_NAME = re.compile(r"^[A-Za-z_][\w]*$")
_DESCRIBE_WIDTH = 20


class QueryFailed(Exception):
    """The query ends FAILED with this state-change reason."""


class Result:
    def __init__(self, columns, rows, header_row, update_count=0, rename_types=True):
        self.columns = columns          # list of (name, type text, nullable)
        self.rows = rows                # list of lists of text or None
        self.header_row = header_row    # the first row of the first page names the columns
        self.update_count = update_count
        self.rename_types = rename_types


class RepeatedRows(collections.abc.Sequence):
    """A script's rows given a number of times over, each row made when an answer takes it: a
    long result for a client's benchmark without the service holding it."""

    def __init__(self, rows, times):
        self._rows = rows
        self._times = times
        self.rendered = {}   # stream responses by where they start in the rows (see queries)

    def place(self, index):
        """Where in the rows given once the row at index is."""
        return index % len(self._rows)

    def __len__(self):
        return len(self._rows) * self._times

    def __getitem__(self, index):
        if isinstance(index, slice):
            return [self._rows[self.place(i)] for i in range(len(self))[index]]
        return self._rows[self.place(range(len(self))[index])]


def _name(match_groups):
    for group in match_groups:
        if group is not None:
            return group.lower()
    return None


def first_keyword(sql):
    text = _COMMENTS.sub(" ", sql).strip().lstrip("(").strip()
    found = re.match(r"[A-Za-z]+", text)
    return found.group(0).upper() if found else ""


def statement_type(sql):
    keyword = first_keyword(sql)
    if keyword in ("CREATE", "DROP", "ALTER", "MSCK"):
        return "DDL"
    if keyword in ("SHOW", "DESCRIBE", "DESC", "EXPLAIN"):
        return "UTILITY"
    return "DML"


def scripted_result(plan):
    columns = []
    for column in plan.get("columns", []):
        if isinstance(column, str):
            name, _, type_text = column.partition(":")
            column = {"name": name, "type": type_text or "varchar"}
        columns.append((column["name"], column.get("type", "varchar"),
                        column.get("nullable", "UNKNOWN")))
    rows = []
    for row in plan.get("rows", []):
        rows.append([None if v is None else ("true" if v is True else "false" if v is False
                                             else str(v)) for v in row])
    times = int(plan.get("repeat_rows", 1))
    if times > 1 and rows:
        rows = RepeatedRows(rows, times)
    returns_rows = bool(columns) and statement_type(plan.get("match", "")) == "DML"
    header = plan.get("header_row", returns_rows)
    return Result(columns, rows, bool(header), int(plan.get("update_count", 0)))


def run(sql, catalogs, catalog, database):
    """Runs a query text and returns its Result; raises QueryFailed with the reason."""
    text = sql.strip()
    stripped = _COMMENTS.sub(" ", text).strip()
    keyword = first_keyword(text)
    if keyword in ("SHOW", "DESCRIBE", "DESC"):
        return _utility(stripped, catalogs, catalog, database)
    return _sqlite(text, catalogs, catalog, database)


def _utility(text, catalogs, catalog, database):
    found = _SHOW_SCHEMAS.match(text)
    if found:
        names = [s["name"] for s in catalogs.schemas(catalog)]
        if found.group(1):
            pattern = name_pattern(found.group(1))
            names = [n for n in names if pattern.match(n)]
        return Result([("database_name", "string", "UNKNOWN")], [[n] for n in sorted(names)],
                      False, rename_types=False)
    found = _SHOW_TABLES.match(text)
    if found:
        schema_name = _name(found.groups()[:3]) or (database or "default").lower()
        schema = catalogs.find_schema(catalog, schema_name)
        if schema is None:
            raise QueryFailed(f"FAILED: SemanticException [Error 10072]: Database does not "
                              f"exist: {schema_name}")
        names = catalogs.tables(catalog, schema)
        if found.group(4):
            pattern = name_pattern(found.group(4))
            names = [n for n in names if pattern.match(n)]
        return Result([("tab_name", "string", "UNKNOWN")], [[n] for n in names], False,
                      rename_types=False)
    found = _DESCRIBE.match(text)
    if found:
        first, second = _name(found.groups()[:3]), _name(found.groups()[3:])
        schema_name, table = (first, second) if second else ((database or "default").lower(), first)
        schema = catalogs.find_schema(catalog, schema_name)
        described = catalogs.describe_table(catalog, schema, table) if schema else None
        if described is None:
            raise QueryFailed(f"FAILED: SemanticException [Error 10001]: Table not found "
                              f"{schema_name}.{table}")
        return Result([("col_name", "string", "UNKNOWN"), ("data_type", "string", "UNKNOWN"),
                       ("comment", "string", "UNKNOWN")], _describe_rows(described), False,
                      rename_types=False)
    raise QueryFailed(f"SYNTAX_ERROR: line 1:1: mismatched input in statement: {text}")


def _describe_line(name, type_text, comment):
    return [f"{name:<{_DESCRIBE_WIDTH}}\t{type_text:<{_DESCRIBE_WIDTH}}\t{comment or ''}"]


def _describe_rows(described):
    rows = [_describe_line(c["name"], c["type"], c["comment"]) for c in described["columns"]]
    partitions = [c for c in described["columns"] if c["partition"]]
    if partitions:
        rows.append(_describe_line("", "", ""))
        rows.append(_describe_line("# Partition Information", "", ""))
        rows.append(_describe_line("# col_name", "data_type", "comment"))
        rows.append(_describe_line("", "", ""))
        rows += [_describe_line(c["name"], c["type"], c["comment"]) for c in partitions]
    return rows


def _failure_reason(error):
    message = str(error)
    lowered = message.lower()
    found = re.match(r"no such table: (.*)", message)
    if found:
        return f"SYNTAX_ERROR: line 1:1: Table {found.group(1)} does not exist"
    found = re.match(r"no such column: (.*)", message)
    if found:
        return f"SYNTAX_ERROR: line 1:1: Column '{found.group(1)}' cannot be resolved"
    if isinstance(error, sqlite3.ProgrammingError) and "one statement" in lowered:
        return "SYNTAX_ERROR: line 1:1: Only one sql statement is allowed"
    syntax_marks = ("syntax error", "incomplete input", "unrecognized token", "no such function",
                    "wrong number of arguments", "ambiguous column", "misuse of aggregate")
    if any(mark in lowered for mark in syntax_marks):
        return f"SYNTAX_ERROR: line 1:1: {message}"
    return f"GENERIC_INTERNAL_ERROR: {message}"


def _declared_types(db, sql, names):
    """The declared type of each result column that comes straight from a table column."""
    types = [""] * len(names)
    if first_keyword(sql) in ("SELECT", "WITH", "VALUES"):
        try:
            db.execute(f"CREATE TEMP VIEW __divero_result AS {sql}")
            info = db.execute("PRAGMA temp.table_info(__divero_result)").fetchall()
            db.execute("DROP VIEW temp.__divero_result")
            if len(info) == len(names):
                types = [(row[2] or "").lower() for row in info]
        except sqlite3.Error:
            pass
    casts = {alias.lower(): cast_type.lower() for cast_type, alias in _CAST_ALIAS.findall(sql)}
    for index, name in enumerate(names):
        if types[index]:
            continue
        found = _CAST_NAME.match(name)
        if found:
            types[index] = found.group(1).lower()
        elif name.lower() in casts:
            types[index] = casts[name.lower()]
        elif name.lower().startswith("count("):
            types[index] = "bigint"
    return types


def _probe(db, sql):
    """A row of the query without its empty limit, so that an empty result still has types.

    Preparing a statement runs it with LIMIT 0 to learn its columns; expressions have no
    declared type, and their values decide it.
    """
    found = _EMPTY_LIMIT.search(sql)
    if not found:
        return []
    try:
        return db.execute(f"SELECT * FROM ({sql[:found.start()]}) LIMIT 1").fetchall()
    except sqlite3.Error:
        return []


def _sqlite(text, catalogs, catalog, database):
    sql = _TYPED_LITERAL.sub("'", text.rstrip().rstrip(";"))
    with catalogs.lock:
        db = catalogs.connect(catalog, database)
        try:
            try:
                cursor = db.execute(sql)
                if cursor.description is None:
                    return Result([], [], False, max(cursor.rowcount, 0))
                names = [d[0] for d in cursor.description]
                raw_rows = cursor.fetchall()
                declared = _declared_types(db, sql, names)
                probe_rows = raw_rows or _probe(db, sql)
            except (sqlite3.Error, sqlite3.Warning) as error:
                raise QueryFailed(_failure_reason(error)) from None
        finally:
            db.close()
    types = []
    for index, declared_type in enumerate(declared):
        types.append(declared_type or typenames.infer_type([row[index] for row in probe_rows]))
    rows = [[typenames.format_value(v, types[i]) for i, v in enumerate(row)] for row in raw_rows]
    # An expression without an alias has no name of its own: Divero numbers such columns.
    names = [n if _PLAIN_NAME.match(n) else f"_col{i}" for i, n in enumerate(names)]
    return Result([(n, t, "UNKNOWN") for n, t in zip(names, types)], rows,
                  statement_type(text) == "DML")


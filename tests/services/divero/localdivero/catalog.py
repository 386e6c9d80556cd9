"""The data catalogs: fixture tables kept in SQLite, one database file per schema."""
import json
import os
import re
import sqlite3
import threading
import time


DEFAULT_CATALOG = "AwsDataCatalog"
_META_TABLES = "__divero_tables"
_META_COLUMNS = "__divero_columns"


def quote_identifier(name):
    return '"' + name.replace('"', '""') + '"'


class CatalogError(Exception):
    pass


class Catalogs:
    """Catalogs, their schemas and tables, backed by SQLite files below a folder."""

    def __init__(self, data_dir, fixture):
        self.lock = threading.RLock()
        self._data_dir = data_dir
        self._catalogs = []
        self.created = time.time()
        os.makedirs(data_dir, exist_ok=True)
        for index, entry in enumerate(fixture.get("catalogs") or [{"name": DEFAULT_CATALOG}]):
            folder = os.path.join(data_dir, f"catalog{index}")
            os.makedirs(folder, exist_ok=True)
            catalog = {
                "name": entry["name"],
                "id": entry.get("id", entry["name"].lower()),
                "type": entry.get("type", "GLUE"),
                "description": entry.get("description", ""),
                "folder": folder,
                "schemas": [],
            }
            self._catalogs.append(catalog)
            for schema in entry.get("schemas", []):
                self._load_schema(catalog, schema)

    # ---- loading -------------------------------------------------------------------------
    def _schema_file(self, catalog, schema_name):
        return os.path.join(catalog["folder"], schema_name.lower() + ".db")

    def _load_schema(self, catalog, entry):
        name = entry["name"].lower()
        path = self._schema_file(catalog, name)
        if os.path.exists(path):
            os.remove(path)
        catalog["schemas"].append({
            "name": name,
            "description": entry.get("description", ""),
            "location": entry.get("location", f"s3://divero-local/{name}/"),
        })
        db = sqlite3.connect(path)
        try:
            db.execute(f"CREATE TABLE {_META_TABLES} (table_name TEXT PRIMARY KEY, "
                       "table_type TEXT, comment TEXT, location TEXT)")
            db.execute(f"CREATE TABLE {_META_COLUMNS} (table_name TEXT, column_name TEXT, "
                       "comment TEXT, partition_key INTEGER)")
            for table in entry.get("tables", []):
                self._load_table(db, name, table)
            db.commit()
        finally:
            db.close()

    def _load_table(self, db, schema, entry):
        table = entry["name"].lower()
        columns = [dict(c, partition=False) for c in entry.get("columns", [])]
        columns += [dict(c, partition=True) for c in entry.get("partition_keys", [])]
        if not columns:
            raise CatalogError(f"table {schema}.{table} has no columns")
        definition = ", ".join(
            f"{quote_identifier(c['name'].lower())} {quote_identifier(c['type'])}" for c in columns)
        db.execute(f"CREATE TABLE {quote_identifier(table)} ({definition})")
        db.execute(f"INSERT INTO {_META_TABLES} VALUES (?, ?, ?, ?)",
                   (table, entry.get("table_type", "EXTERNAL_TABLE"), entry.get("comment"),
                    entry.get("location", f"s3://divero-local/{schema}/{table}/")))
        for column in columns:
            db.execute(f"INSERT INTO {_META_COLUMNS} VALUES (?, ?, ?, ?)",
                       (table, column["name"].lower(), column.get("comment"),
                        1 if column["partition"] else 0))
        marks = ", ".join("?" for _ in columns)
        rows = [[_stored_value(v) for v in row] for row in entry.get("rows", [])]
        db.executemany(f"INSERT INTO {quote_identifier(table)} VALUES ({marks})", rows)
        if entry.get("rows_sql"):
            db.execute(f"INSERT INTO {quote_identifier(table)} {entry['rows_sql']}")

    # ---- lookups -------------------------------------------------------------------------
    def catalogs(self):
        return list(self._catalogs)

    def find_catalog(self, name_or_id):
        if name_or_id is None or name_or_id == "":
            name_or_id = DEFAULT_CATALOG
        for catalog in self._catalogs:
            if catalog["name"].lower() == name_or_id.lower() or catalog["id"] == name_or_id:
                return catalog
        return None

    def schemas(self, catalog):
        return list(catalog["schemas"])

    def find_schema(self, catalog, name):
        for schema in catalog["schemas"]:
            if schema["name"] == (name or "").lower():
                return schema
        return None

    def connect(self, catalog, database):
        """A connection whose main schema is the given database, with every schema attached."""
        main = self.find_schema(catalog, database)
        db = sqlite3.connect(self._schema_file(catalog, main["name"]) if main else ":memory:",
                             check_same_thread=False, isolation_level=None)
        for schema in catalog["schemas"]:
            db.execute("ATTACH DATABASE ? AS " + quote_identifier(schema["name"]),
                       (self._schema_file(catalog, schema["name"]),))
        return db

    def tables(self, catalog, schema):
        with self.lock:
            db = sqlite3.connect(self._schema_file(catalog, schema["name"]))
            try:
                names = [r[0] for r in db.execute(
                    "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                    "AND name NOT LIKE '\\_\\_divero%' ESCAPE '\\' "
                    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")]
            finally:
                db.close()
        return [n.lower() for n in names]

    def describe_table(self, catalog, schema, table):
        """The table's columns (name, type, comment, partition flag) in order, or None."""
        with self.lock:
            db = sqlite3.connect(self._schema_file(catalog, schema["name"]))
            try:
                found = db.execute("SELECT name, type FROM sqlite_master WHERE type IN "
                                   "('table', 'view') AND lower(name) = ?",
                                   (table.lower(),)).fetchone()
                if not found:
                    return None
                info = db.execute(f"PRAGMA table_info({quote_identifier(found[0])})").fetchall()
                extra = {r[0]: (r[1], bool(r[2])) for r in db.execute(
                    f"SELECT column_name, comment, partition_key FROM {_META_COLUMNS} "
                    "WHERE table_name = ?", (table.lower(),))}
                meta = db.execute(f"SELECT table_type, comment, location FROM {_META_TABLES} "
                                  "WHERE table_name = ?", (table.lower(),)).fetchone()
            finally:
                db.close()
        columns = []
        for row in info:
            name = row[1].lower()
            comment, partition = extra.get(name, (None, False))
            columns.append({"name": name, "type": (row[2] or "varchar").lower(),
                            "comment": comment, "partition": partition})
        table_type, comment, location = meta or (
            "VIRTUAL_VIEW" if found[1] == "view" else "EXTERNAL_TABLE", None,
            f"s3://divero-local/{schema['name']}/{table.lower()}/")
        return {"name": table.lower(), "columns": columns, "table_type": table_type,
                "comment": comment, "location": location}


def _stored_value(value):
    if isinstance(value, bool):
        return 1 if value else 0
    if isinstance(value, (list, dict)):
        return json.dumps(value)
    return value


def name_pattern(pattern):
    """A SHOW ... LIKE or catalog expression pattern: '*' any text, '|' alternatives."""
    alternatives = [re.escape(p.strip()).replace(r"\*", ".*") for p in pattern.split("|")]
    return re.compile("^(?:" + "|".join(alternatives) + ")$", re.IGNORECASE)


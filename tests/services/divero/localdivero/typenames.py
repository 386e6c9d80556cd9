"""Divero type names: how result columns describe them and how values print."""
import decimal
import math
import re

_PRECISION = {
    "tinyint": 3, "smallint": 5, "integer": 10, "bigint": 19,
    "double": 17, "float": 17, "real": 17, "boolean": 0, "date": 0,
    "timestamp": 3, "time": 3, "varbinary": 1073741824, "varchar": 2147483647,
    "char": 1, "array": 0, "map": 0, "row": 0, "json": 0, "unknown": 0,
}
_CASE_SENSITIVE = {"varchar", "char", "string", "json"}
# Names that a table may declare and that a query result reports differently.
_RESULT_NAME = {"string": "varchar", "int": "integer", "struct": "row", "binary": "varbinary"}
_INTEGER_TYPES = {"tinyint", "smallint", "integer", "int", "bigint"}
_FLOAT_TYPES = {"double", "float", "real"}


def base_name(type_text):
    """The type name without its parameters: decimal(10,2) gives decimal."""
    text = type_text.strip().lower()
    cut = re.split(r"[<(]", text, maxsplit=1)[0]
    return cut.strip()


def _parameters(type_text):
    found = re.match(r"^\s*\w+\s*\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\)\s*$", type_text)
    if not found:
        return None, None
    return int(found.group(1)), (int(found.group(2)) if found.group(2) else None)


def column_info(name, type_text, nullable="UNKNOWN", schema="", table="", spelling="upper",
                rename=True):
    """One ColumnInfo entry of a result; spelling "upper" or "lower" picks the member names.

    rename: report a table's type names as a query engine does ("string" as "varchar");
    the answers of SHOW and DESCRIBE keep them.
    """
    base = base_name(type_text) or "unknown"
    result_type = _RESULT_NAME.get(base, base) if rename else base
    precision = _PRECISION.get(result_type, 0)
    scale = 0
    first, second = _parameters(type_text)
    if result_type == "decimal":
        precision, scale = (first, second or 0) if first is not None else (38, 0)
    elif result_type in ("varchar", "char") and first is not None:
        precision = first
    info = {
        "CatalogName": "hive",
        "SchemaName": schema,
        "TableName": table,
        "Name": name,
        "Label": name,
        "Type": result_type,
        "Precision": precision,
        "Scale": scale,
        "Nullable": nullable,
        "CaseSensitive": result_type in _CASE_SENSITIVE,
    }
    if spelling == "lower":
        return {k[0].lower() + k[1:]: v for k, v in info.items()}
    return info


def infer_type(values):
    """The type of an expression column from its values, when no declaration names one."""
    kinds = {type(v) for v in values if v is not None}
    if not kinds:
        return "unknown"
    if kinds == {int}:
        return "integer" if all(-2**31 <= v < 2**31 for v in values if v is not None) else "bigint"
    if kinds <= {int, float}:
        return "double"
    if kinds == {bytes}:
        return "varbinary"
    return "varchar"


def _java_double(value):
    if math.isnan(value):
        return "NaN"
    if math.isinf(value):
        return "Infinity" if value > 0 else "-Infinity"
    return repr(value)


def format_value(value, type_text):
    """The text of a value as Divero prints it for a column of the given type; None stays None."""
    if value is None:
        return None
    base = base_name(type_text)
    if base in ("varbinary", "binary") and isinstance(value, str):
        value = value.encode("utf-8")
    if isinstance(value, bytes):
        if base in ("varbinary", "binary", "unknown", ""):
            return " ".join(f"{b:02x}" for b in value)
        return value.decode("utf-8", "replace")
    if base == "boolean":
        if isinstance(value, (int, float)):
            return "true" if value else "false"
        return str(value).lower()
    if base in _INTEGER_TYPES and isinstance(value, float) and value.is_integer():
        return str(int(value))
    if base in _FLOAT_TYPES:
        try:
            return _java_double(float(value))
        except ValueError:
            return str(value)
    if base == "decimal":
        _, scale = _parameters(type_text)
        try:
            number = decimal.Decimal(str(value))
            if scale is not None:
                number = number.quantize(decimal.Decimal(1).scaleb(-scale))
            return format(number, "f")
        except decimal.InvalidOperation:
            return str(value)
    if base == "timestamp" and isinstance(value, str):
        found = re.match(r"^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2}:\d{2})(?:\.(\d+))?$", value)
        if found:
            fraction = (found.group(3) or "").ljust(3, "0")[:3]
            return f"{found.group(1)} {found.group(2)}.{fraction}"
    if isinstance(value, float):
        return _java_double(value)
    return str(value)

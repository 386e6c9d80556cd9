"""What the service checks in a request before acting on it: its JSON, member types and values."""
import json
import re

from .errors import ApiError, invalid_request

MAX_NEXT_TOKEN_LENGTH = 1024

# The JSON type of every request member the service reads, nested shapes as dictionaries of their
# own. A member of another type is refused before anything reads it, as the service's own
# deserialiser does.
_STRING, _INTEGER = "string", "integer"
_ENCRYPTION_CONFIGURATION = {"EncryptionOption": _STRING, "KmsKey": _STRING}
_REQUEST_MEMBERS = {
    "QueryString": _STRING, "ClientRequestToken": _STRING, "WorkGroup": _STRING,
    "QueryExecutionContext": {"Database": _STRING, "Catalog": _STRING},
    "ResultConfiguration": {"OutputLocation": _STRING,
                            "EncryptionConfiguration": _ENCRYPTION_CONFIGURATION},
    "QueryConfiguration": {"BytesScannedCutoff": _INTEGER},
    "QueryExecutionId": _STRING, "NextToken": _STRING, "MaxResults": _INTEGER,
    "CatalogId": _STRING, "NamespaceName": _STRING, "Expression": _STRING, "Name": _STRING,
}

# The model's constraints on the string members the driver sends: (path, name in messages,
# minimum length, maximum length, pattern). A member that is present is checked, also when empty;
# only an absent (or null) member is left to the operation's default.
_CONSTRAINED_MEMBERS = [
    (("NextToken",), "nextToken", 1, MAX_NEXT_TOKEN_LENGTH, None),
    (("WorkGroup",), "workGroup", 1, 128, re.compile(r"[a-zA-Z0-9._-]{1,128}")),
    (("QueryExecutionContext", "Database"), "queryExecutionContext.database", 1, 255, None),
    (("QueryExecutionContext", "Catalog"), "queryExecutionContext.catalog", 1, 256, None),
    (("CatalogId",), "catalogId", 1, 255, None),
    (("NamespaceName",), "namespaceName", 1, 255, None),
    (("Name",), "name", 1, 255, None),
]


def parse_body(body):
    """The request object, or SerializationException for text that is not a JSON object."""
    try:
        request = json.loads(body.decode("utf-8")) if body.strip() else {}
    except (ValueError, UnicodeError, RecursionError):
        # Nesting deeper than the parser goes is refused like any other unreadable body.
        raise ApiError(400, "SerializationException",
                       "Start of structure or map found where not expected.") from None
    if not isinstance(request, dict):
        raise ApiError(400, "SerializationException", "The request body must be an object.")
    return request


def check_unicode(request):
    """Refuses strings holding a lone surrogate: no answer could carry them back as UTF-8."""
    pending = [request]
    while pending:
        value = pending.pop()
        if isinstance(value, dict):
            pending.extend(value.keys())
            pending.extend(value.values())
        elif isinstance(value, list):
            pending.extend(value)
        elif isinstance(value, str) and re.search("[\ud800-\udfff]", value):
            raise invalid_request("The request holds a string that is not valid Unicode: a lone "
                                  "surrogate such as \\ud800.")


def check_member_types(request, members=_REQUEST_MEMBERS, path=""):
    for name, value in request.items():
        expected = members.get(name)
        if expected is None or value is None:
            continue
        if isinstance(expected, dict):
            valid = isinstance(value, dict)
        elif expected == _INTEGER:
            valid = isinstance(value, int) and not isinstance(value, bool)
        else:
            valid = isinstance(value, str)
        if not valid:
            shape = "STRUCTURE" if isinstance(expected, dict) else expected.upper()
            raise ApiError(400, "SerializationException",
                           f"Value of {path}{name} can not be read as {shape}")
        if isinstance(expected, dict):
            check_member_types(value, expected, f"{path}{name}.")


def _member(request, path):
    value = request
    for name in path:
        if not isinstance(value, dict):
            return None
        value = value.get(name)
    return value


def check_string(value, name, minimum, maximum, pattern=None):
    if not minimum <= len(value) <= maximum:
        raise invalid_request(f"1 validation error detected: Value '{value[:64]}' at '{name}' "
                              f"failed to satisfy constraint: Member must have length between "
                              f"{minimum} and {maximum}")
    if pattern is not None and not pattern.fullmatch(value):
        raise invalid_request(f"1 validation error detected: Value '{value[:64]}' at '{name}' "
                              f"failed to satisfy constraint: Member must satisfy regular "
                              f"expression pattern: {pattern.pattern}")


def check_member_values(request):
    """Checks the constrained members after their types were checked."""
    for path, name, minimum, maximum, pattern in _CONSTRAINED_MEMBERS:
        value = _member(request, path)
        if isinstance(value, str):
            check_string(value, name, minimum, maximum, pattern)


def check_stream_parameters(params):
    """The result stream's query parameters: the same constraints as the API's members."""
    if not params.get("QueryExecutionId"):
        raise invalid_request("QueryExecutionId is required.")
    if "NextToken" in params:
        check_string(params["NextToken"], "nextToken", 1, MAX_NEXT_TOKEN_LENGTH)
    if "MaxResults" not in params:
        return None
    try:
        return int(params["MaxResults"])
    except ValueError:
        raise invalid_request("MaxResults must be a number.") from None

"""Answers of the service: their status, headers and body, errors in each form a client meets."""
import http.client
import uuid

from .jsontext import compact

JSON_CONTENT_TYPE = "application/x-amz-json-1.1"

# How an error reaches the client. "json" is the service's own form; the others are forms that
# clients meet from other services, gateways and proxies on the way.
ERROR_FORMS = ("json", "capital_message", "namespaced", "header", "html", "empty")
_ERROR_NAMESPACE = "divero.api#"
_ERROR_TYPE_HEADER = "x-amzn-ErrorType"
_ERROR_TYPE_SUFFIX = ":http://internal.divero.local/errors/"


class Response:
    """An answer. reset: the connection is dropped instead. cut: the answer's headers and half its
    body are sent, then the connection is reset. stall: (offset, seconds), the body pauses after
    offset bytes."""

    def __init__(self, status, body, content_type=JSON_CONTENT_TYPE, headers=None, reset=False):
        self.status = status
        self.body = body if isinstance(body, bytes) else body.encode("utf-8")
        self.headers = {"Content-Type": content_type, "x-amzn-RequestId": str(uuid.uuid4())}
        self.headers.update(headers or {})
        self.reset = reset
        self.cut = False
        self.stall = None
        self.stall_seconds = None


def _html_page(status):
    title = f"{status} {http.client.responses.get(status, 'Error')}"
    return (f"<html>\r\n<head><title>{title}</title></head>\r\n<body>\r\n"
            f"<center><h1>{title}</h1></center>\r\n</body>\r\n</html>\r\n")


def error_response(error):
    form = getattr(error, "form", "json")
    if form == "html":
        return Response(error.status, _html_page(error.status), content_type="text/html")
    if form == "empty":
        return Response(error.status, b"")
    if form == "header":
        return Response(error.status, compact({"message": error.message}),
                        headers={_ERROR_TYPE_HEADER: error.name + _ERROR_TYPE_SUFFIX})
    name = _ERROR_NAMESPACE + error.name if form == "namespaced" else error.name
    message_key = "Message" if form == "capital_message" else "message"
    return Response(error.status, compact({"__type": name, message_key: error.message}))


def json_response(value, exponent_times=False):
    return Response(200, compact(value, exponent_times))

"""HTTPS transport: a threading server per port that hands requests to the service."""
import datetime
import http.server
import socket
import socketserver
import ssl
import struct
import sys

from .errors import ApiError
from .responses import Response, error_response

MAX_BODY_BYTES = 64 * 1024 * 1024
IDLE_SECONDS = 60


class _BodyTooLarge(Exception):
    def __init__(self, size):
        super().__init__(size)
        self.size = size


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = IDLE_SECONDS
    server_version = "DiveroLocal/1.0"

    def setup(self):
        # The handshake runs on the connection's own thread, so a silent client blocks nobody.
        self.request.settimeout(IDLE_SECONDS)
        # An answer goes out as its headers, then its body: with Nagle's algorithm on, the body
        # would wait for the client's delayed acknowledgement of the headers, some 40 ms.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.request = self.server.ssl_context.wrap_socket(self.request, server_side=True)
        super().setup()

    def finish(self):
        try:
            super().finish()
        finally:
            # The TLS socket took over the accepted one, so the server's own close misses it.
            try:
                self.request.close()
            except OSError:
                pass

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        sys.stderr.write("%s %s %s\n" % (_now(), self.server.kind, format % args))
        sys.stderr.flush()

    def log_request(self, code="-", size="-"):
        # Written by _log_answer once the whole answer has left, with the times it took.
        pass

    def _log_answer(self, received, status, how="answered"):
        """One line per request: when it was received (its headers read) and when its answer left,
        so that a late answer shows whether the service or the client was late."""
        seq = self.server.service.log.take_last_seq()
        sys.stderr.write("%s #%s %s %s received %s %s %s (%s)\n" % (
            self.server.kind, seq if seq is not None else "-", self.command,
            self.headers.get("X-Amz-Target", self.path.partition("?")[0]),
            received, how, _now(), status))
        sys.stderr.flush()

    def _read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline().strip():
                        pass
                    return body
                if len(body) + size > MAX_BODY_BYTES:
                    raise _BodyTooLarge(len(body) + size)
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0:
            raise ValueError("bad content length")
        if length > MAX_BODY_BYTES:
            raise _BodyTooLarge(length)
        return self.rfile.read(length)

    def _serve(self):
        received = _now()
        try:
            status = self._serve_one()
        except BaseException as error:
            self._log_answer(received, repr(error), "failed")
            raise
        self._log_answer(received, status[0], status[1])

    def _serve_one(self):
        """Answers the request; returns (status, how it ended) for the log."""
        headers = {}
        for name, value in self.headers.items():
            key = name.lower()
            headers[key] = headers[key] + "," + value if key in headers else value
        path, _, query = self.path.partition("?")
        try:
            body = self._read_body()
        except _BodyTooLarge as error:
            # Answered before the body is read, and the connection closed after the answer.
            self.server.service.log.add(self.server.kind, self.command, path, query, headers, b"",
                                        body_bytes=error.size)
            self.close_connection = True
            self._send(error_response(ApiError(
                413, "RequestEntityTooLargeException",
                f"The request body of {error.size} bytes is larger than the limit of "
                f"{MAX_BODY_BYTES} bytes.")))
            return 413, "answered"
        except (ValueError, OSError):
            self.send_error(400, "Bad request body")
            self.close_connection = True
            return 400, "answered"
        handle = (self.server.service.handle_api if self.server.kind == "api"
                  else self.server.service.handle_stream)
        try:
            response = handle(self.command, path, query, headers, body)
        except Exception as error:  # a fault of the service itself still gets an answer
            sys.stderr.write(f"{self.server.kind}: internal error: {error!r}\n")
            response = Response(500, b'{"__type":"InternalServerException",'
                                     b'"message":"The local service failed."}')
        if response.reset:
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return "-", "reset"
        self._send(response)
        how = "cut" if response.cut else "stalled, then answered" if response.stall else "answered"
        return response.status, how

    def _send(self, response):
        self.send_response(response.status)
        for name, value in response.headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(response.body)))
        self.end_headers()
        body = response.body
        if response.cut:
            self.wfile.write(body[:len(body) // 2])
            self._reset()
            return
        if response.stall:
            offset, seconds = response.stall
            self.wfile.write(body[:offset])
            self.wfile.flush()
            self.server.service.stopping.wait(seconds)
            body = body[offset:]
        self.wfile.write(body)

    def _reset(self):
        """Drops the connection with a TCP reset, in the middle of whatever was under way."""
        self.close_connection = True
        try:
            self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
        except OSError:
            pass

    do_GET = _serve
    do_POST = _serve
    do_PUT = _serve
    do_DELETE = _serve


class HttpsServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    block_on_close = False

    def __init__(self, kind, service, ssl_context, port=0):
        self.kind = kind
        self.service = service
        self.ssl_context = ssl_context
        super().__init__(("127.0.0.1", port), _Handler)

    @property
    def port(self):
        return self.server_address[1]

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        sys.stderr.write(f"{self.kind}: connection from {client_address[0]} ended: {error!r}\n")
        sys.stderr.flush()


def _now():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%H:%M:%S.%f")[:-3]


def make_ssl_context(cert_file, key_file):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert_file, key_file)
    return context

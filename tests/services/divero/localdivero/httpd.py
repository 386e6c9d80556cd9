"""HTTPS transport: a threading server per port that hands requests to the service."""
import http.server
import socket
import socketserver
import ssl
import sys

from .service import Response

MAX_BODY_BYTES = 64 * 1024 * 1024
IDLE_SECONDS = 60


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = IDLE_SECONDS
    server_version = "DiveroLocal/1.0"

    def setup(self):
        # The handshake runs on the connection's own thread, so a silent client blocks nobody.
        self.request.settimeout(IDLE_SECONDS)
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
        sys.stderr.write("%s %s\n" % (self.server.kind, format % args))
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
                body += self.rfile.read(size)
                self.rfile.readline()
                if len(body) > MAX_BODY_BYTES:
                    raise ValueError("request body too large")
        length = int(self.headers.get("Content-Length") or 0)
        if length < 0 or length > MAX_BODY_BYTES:
            raise ValueError("bad content length")
        return self.rfile.read(length)

    def _serve(self):
        try:
            body = self._read_body()
        except (ValueError, OSError):
            self.send_error(400, "Bad request body")
            self.close_connection = True
            return
        headers = {}
        for name, value in self.headers.items():
            key = name.lower()
            headers[key] = headers[key] + "," + value if key in headers else value
        path, _, query = self.path.partition("?")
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
            return
        self.send_response(response.status)
        for name, value in response.headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(response.body)))
        self.end_headers()
        self.wfile.write(response.body)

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


def make_ssl_context(cert_file, key_file):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert_file, key_file)
    return context

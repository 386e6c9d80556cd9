"""The request log: one JSON object per line, in the order the requests arrived."""
import datetime
import json
import os
import threading

# Header values that are secrets; the log keeps only that they were sent.
_MASKED = {"x-amz-security-token"}
# The log keeps the start of each body only, so a test that sends large bodies cannot fill the disk.
MAX_LOGGED_BODY_BYTES = 64 * 1024


class RequestLog:
    def __init__(self, path):
        self.path = path
        self._lock = threading.Lock()
        self._seq = 0
        # The number of the request that each handler thread logged last, for its answer's line.
        self._thread_seq = threading.local()
        open(path, "w").close()

    def take_last_seq(self):
        """The number of the request that this thread logged last and not yet taken, or None."""
        seq = getattr(self._thread_seq, "seq", None)
        self._thread_seq.seq = None
        return seq

    def add(self, port, method, path, query, headers, body, body_bytes=None):
        """body_bytes: the body's announced size when it was not read."""
        with self._lock:
            self._seq += 1
            self._thread_seq.seq = self._seq
            entry = {
                "seq": self._seq,
                "time": datetime.datetime.now(datetime.timezone.utc).isoformat(
                    timespec="milliseconds"),
                "port": port,
                "method": method,
                "path": path,
                "query": query,
                "target": headers.get("x-amz-target"),
                "headers": {k: ("****" if k in _MASKED else v) for k, v in headers.items()},
                "body": body[:MAX_LOGGED_BODY_BYTES].decode("utf-8", "replace"),
                "body_bytes": len(body) if body_bytes is None else body_bytes,
            }
            line = (json.dumps(entry, ensure_ascii=False) + "\n").encode("utf-8")
            # One write on an appending descriptor, so a reader never meets half a line.
            descriptor = os.open(self.path, os.O_WRONLY | os.O_APPEND)
            try:
                os.write(descriptor, line)
            finally:
                os.close(descriptor)
            return self._seq


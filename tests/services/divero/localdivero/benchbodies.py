"""Benchmark mode: a SELECT's result is computed once per text, and the bodies of its stream
responses and result pages are rendered once to files and served from there, so that the service
is not what a benchmark of a client measures."""
import hashlib
import os
import threading


class BenchBodies:
    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self._lock = threading.Lock()
        self._results = {}
        self._files = {}

    def result(self, key, compute):
        """The result of the query that key names, computed by the first query of that key."""
        with self._lock:
            found = self._results.get(key)
        if found is None:
            found = compute()
            with self._lock:
                found = self._results.setdefault(key, found)
        return found

    def body(self, key, render):
        """The bytes that render() gives for key, rendered at the first request of that key."""
        with self._lock:
            path = self._files.get(key)
        if path is None:
            path = os.path.join(self.folder, hashlib.sha256(repr(key).encode("utf-8")).hexdigest())
            with open(path + ".tmp", "wb") as f:
                f.write(render().encode("utf-8"))
            os.replace(path + ".tmp", path)
            with self._lock:
                self._files[key] = path
        with open(path, "rb") as f:
            return f.read()

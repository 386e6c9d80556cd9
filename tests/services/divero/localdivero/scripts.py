"""Test scripts: per-query behaviour and injected faults, read from a folder of JSON files."""
import copy
import json
import os
import re
import sys
import threading

from .responses import ERROR_FORMS

STREAM_OPERATION = "GetQueryResultsStream"

FAULT_KINDS = {
    "server_error": (500, "InternalServerException", "An internal error occurred."),
    "throttle": (400, "ThrottlingException", "Rate exceeded"),
    "too_many_requests": (400, "TooManyRequestsException", "Too many requests."),
    "unavailable": (503, "ServiceUnavailableException", "Service is unavailable."),
    "bad_gateway": (502, "BadGatewayException", "Bad gateway."),
    "reset": (0, None, None),
    "reset_mid_body": (0, None, None),
    "stall": (0, None, None),
}


def operation_name(text):
    """Full operation names: "ZazireDivero.X" and "AWSGlue.X"; a bare name is a Divero one."""
    if text == STREAM_OPERATION or "." in text:
        return text
    return "ZazireDivero." + text


class Fault:
    def __init__(self, plan):
        kind = plan.get("kind", "server_error")
        if kind not in FAULT_KINDS:
            raise ValueError(f"unknown fault kind {kind!r}")
        status, error, message = FAULT_KINDS[kind]
        self.reset = kind == "reset"
        self.cut = kind == "reset_mid_body"
        self.stall_seconds = float(plan.get("seconds", 1)) if kind == "stall" else None
        if self.stall_seconds is not None and self.stall_seconds < 0:
            raise ValueError("a stall lasts no less than 0 seconds")
        self.status = int(plan.get("status", status))
        self.error = plan.get("error", error)
        self.message = plan.get("message", message)
        self.form = plan.get("form", "json")
        if self.form not in ERROR_FORMS:
            raise ValueError(f"unknown error form {self.form!r}")


class FaultCounter:
    """The faults still to be given, per operation, in the order the script lists them."""

    def __init__(self, plans, default_operation=None):
        self._lock = threading.Lock()
        self._pending = []
        for plan in plans or []:
            operation = plan.get("operation", default_operation)
            if operation is None:
                raise ValueError("a fault of a query script names its operation")
            skip = int(plan.get("skip", 0))
            if skip < 0:
                raise ValueError("a fault skips no fewer than 0 requests")
            self._pending.append([operation_name(operation), skip, int(plan.get("count", 1)),
                                  Fault(plan)])

    def take(self, operation):
        """The fault for this request of the operation, if any. Every fault still skipping counts
        the request, whatever answers it, so a skip counts the operation's requests."""
        chosen = None
        with self._lock:
            for entry in self._pending:
                if entry[0] != operation:
                    continue
                if entry[1] > 0:
                    entry[1] -= 1
                elif chosen is None and entry[2] > 0:
                    entry[2] -= 1
                    chosen = entry[3]
        return chosen


class Script:
    def __init__(self, key, plan):
        self.key = key
        self.plan = plan
        self.operation = operation_name(plan["operation"]) if "operation" in plan else None
        self.match = plan.get("match")
        self.pattern = re.compile(plan["pattern"], re.DOTALL) if "pattern" in plan else None
        FaultCounter(plan.get("faults"), self.operation)

    def matches_query(self, sql):
        if self.operation is not None:
            return False
        if self.match is not None and sql.strip() == self.match.strip():
            return True
        return self.pattern is not None and self.pattern.search(sql) is not None

    def query_plan(self):
        return copy.deepcopy(self.plan)


class ScriptStore:
    """Reads the folder on every lookup, so tests add and remove scripts while it runs.

    Faults of operations that come before a query exists (StartQueryExecution, and every fault
    of an operation script) are counted per script file version, across requests.
    """

    def __init__(self, folder):
        self.folder = folder
        self._lock = threading.Lock()
        self._counters = {}
        os.makedirs(folder, exist_ok=True)

    def _load(self):
        scripts = []
        try:
            names = sorted(n for n in os.listdir(self.folder) if n.endswith(".json"))
        except OSError:
            return scripts
        for name in names:
            path = os.path.join(self.folder, name)
            try:
                stat = os.stat(path)
                with open(path, encoding="utf-8") as f:
                    content = json.load(f)
                entries = content if isinstance(content, list) else [content]
                for index, plan in enumerate(entries):
                    scripts.append(Script((name, stat.st_mtime_ns, stat.st_size, index), plan))
            except (OSError, ValueError, KeyError, TypeError, re.error) as error:
                print(f"ignoring script {name}: {error}", file=sys.stderr, flush=True)
        return scripts

    def match_query(self, sql):
        for script in self._load():
            if script.matches_query(sql):
                return script
        return None

    def operation_scripts(self, operation):
        return [s for s in self._load() if s.operation == operation]

    def counter(self, script):
        with self._lock:
            if script.key not in self._counters:
                self._counters[script.key] = FaultCounter(script.plan.get("faults"),
                                                          script.operation)
            return self._counters[script.key]

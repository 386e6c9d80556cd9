#!/usr/bin/python3
"""pyodbc closing the cursor and the connection right after a cancelled execute.

A watchdog thread calls cursor.cancel() while cursor.execute() waits on the local Divero service; at the
execute's HY008 the main thread calls cursor.close() and connection.close() at once, while the cancel may
still be sending its stop request (stalled, or answered at once). Neither close raises, every cancel
returns, and the process survives.

Run with Debian's interpreter (it sees python3-pyodbc); needs the "divero" fixture.
test_teardown_after_cancel.py [IODBC_CLIENT]
"""
import json
import os
import threading
import time
import unittest

import pyodbc

import endtoend
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)

# From the start of the execute to the watchdog's cancel: the query is polled by then.
CANCEL_DELAY = 0.2
STOP_STALL_SECONDS = 4
# Well above the stall, so that the stalled stop is answered; the free waits at most twice this.
REQUEST_TIMEOUT = 10


class Script:
    """A query script of the local service for as long as the block runs."""

    def __init__(self, members):
        marker = f"teardown-{os.getpid()}-{time.time_ns()}"
        self.query = f"SELECT 1 -- {marker}"
        self._path = os.path.join(endtoend.service()["scripts_dir"], f"{marker}.json")
        script = {"match": self.query, "states": [{"state": "RUNNING", "seconds": 30}]}
        script.update(members)
        with open(self._path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(script, f)
        os.rename(self._path + ".tmp", self._path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        os.remove(self._path)


def execute_cancel_and_close(query, problems):
    """One application's round; what went wrong is appended to problems."""
    connection = pyodbc.connect(endtoend.connection_string(RequestTimeout=str(REQUEST_TIMEOUT)), autocommit=True)
    cursor = connection.cursor()
    cancelled = []
    watchdog = threading.Timer(CANCEL_DELAY, lambda: cancelled.append(cursor.cancel()))
    watchdog.start()
    try:
        cursor.execute(query)
        problems.append("the execute was not cancelled")
    except pyodbc.Error as e:
        if e.args[0] != "HY008":
            problems.append(f"the execute failed with {e.args[0]}")
    started = time.monotonic()
    try:
        cursor.close()
        connection.close()
    except pyodbc.Error as e:
        problems.append(f"closing raised {e.args}")
    waited = time.monotonic() - started
    watchdog.join()
    if not cancelled:
        problems.append("the cancel raised")
    if waited > 2 * REQUEST_TIMEOUT:
        problems.append(f"closing took {waited:.1f} s")


class TeardownAfterCancelTest(unittest.TestCase):

    def run_applications(self, members, applications, rounds):
        problems = []
        with Script(members) as script:
            def application():
                for _ in range(rounds):
                    execute_cancel_and_close(script.query, problems)
            threads = [threading.Thread(target=application) for _ in range(applications)]
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join()
        self.assertEqual([], problems)

    def test_closing_while_the_cancel_waits_for_its_stalled_stop_request(self):
        stall = {"faults": [{"operation": "StopQueryExecution", "kind": "stall", "seconds": STOP_STALL_SECONDS,
                             "count": 100}]}
        self.run_applications(stall, applications=3, rounds=1)

    def test_closing_while_the_cancel_ends_with_its_stop_answered_at_once(self):
        self.run_applications({}, applications=3, rounds=6)


if __name__ == "__main__":
    endtoend.main()

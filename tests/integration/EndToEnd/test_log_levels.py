#!/usr/bin/python3
"""Each LogLevel spelling the README gives writes, through isql, the lines of its level and no others.

Run with Debian's interpreter; needs the "divero" fixture.
test_log_levels.py [IODBC_CLIENT]
"""
import re
import subprocess
import unittest

import endtoend
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)

# One connect and one failing query: the connect warns about the VerifySSL value, the query fails.
SCRIPT = "SELECT * FROM no_such_table\n"
LINE = re.compile(r"^\w{3} \d\d \d\d:\d\d:\d\d\.\d{3} (OFF  |FATAL|ERROR|WARN |INFO |DEBUG|TRACE) \d+ (\S+)")
# What a log at each level holds from that script, level by level: the versions the driver log
# opens with (whatever the level), the failed query, the VerifySSL warning, and the rest.
VERSIONS = "versions"
BY_LEVEL = [set(), {VERSIONS}, {VERSIONS, "ERROR"}, {VERSIONS, "ERROR", "WARN"},
            {VERSIONS, "ERROR", "WARN", "INFO"}, {VERSIONS, "ERROR", "WARN", "INFO", "DEBUG"},
            {VERSIONS, "ERROR", "WARN", "INFO", "DEBUG", "TRACE"}]


def kinds(log):
    """The kinds of line a log holds: VERSIONS for the opening version lines, else the level name."""
    found = set()
    for line in log.splitlines():
        match = LINE.match(line)
        if match:
            level, where = match.group(1).strip(), match.group(2)
            found.add(VERSIONS if where.startswith("SharedSingletonManager::LogVersions") else level)
    return found


class LogLevelTest(unittest.TestCase):
    def test_each_spelling_writes_its_level(self):
        cases = [("OFF", 0), ("FATAL", 1), ("ERROR", 2), ("WARN", 3), ("WARNING", 3), ("INFO", 4),
                 ("DEBUG", 5), ("TRACE", 6), ("warn", 3), ("Info", 4), ("LOG_WARN", 3), ("log_error", 2),
                 ("0", 0), ("3", 3), ("6", 6), ("9", 6), ("VERBOSE", 0), ("", 0)]
        for spelling, level in cases:
            with self.subTest(LogLevel=spelling):
                registration = endtoend.Registration(log_level=spelling, VerifySSL="maybe")
                try:
                    run = subprocess.run(["isql", "-v", "-b", endtoend.DSN], input=SCRIPT, capture_output=True,
                                         text=True, timeout=120, env=registration.environment("unixODBC"))
                    self.assertIn("no_such_table", run.stdout + run.stderr)
                    self.assertEqual(BY_LEVEL[level], kinds(registration.driver_log()))
                finally:
                    registration.close()


if __name__ == "__main__":
    endtoend.main()

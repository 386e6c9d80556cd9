#!/usr/bin/python3
"""The demo's closing hint, followed as printed, runs a query through isql on a service left running.

Runs scripts/demo.sh on the built driver with its files in a folder of its own (DIVERO_DEMO_DIR),
then the hint's commands one by one in one shell: `make demo-service` (a new service on new ports,
the DSN rewritten for them), `source .../env.sh`, `isql -v "Divero Demo"` with a query on its input,
and `make demo-stop`, after which the service is gone. A demo run while that service is up queries
it and leaves it running; once it is stopped, isql on the DSN fails within the DSN's ConnectTimeout.
test_demo_hint.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR, BUILD_DIR = sys.argv[1], sys.argv[2]
QUERY = "SELECT * FROM sample\n"
# The demo DSN's ConnectTimeout, with room for starting isql and loading the driver on a busy machine.
FAILED_CONNECT_SECONDS = 5 + 10


def run(command, env, stdin=None):
    return subprocess.run(command, env=env, input=stdin, capture_output=True, text=True, timeout=240)


class DemoHintTest(unittest.TestCase):
    def test_the_hint_works_as_printed(self):
        with tempfile.TemporaryDirectory(prefix="divero-demo-") as folder:
            env = dict(os.environ, DIVERO_DEMO_DIR=folder)
            demo = run(["bash", os.path.join(SOURCE_DIR, "scripts", "demo.sh"), BUILD_DIR], env)
            self.assertEqual(0, demo.returncode, demo.stdout + demo.stderr)
            hint = demo.stdout[demo.stdout.index("demo: to try it by hand"):]
            commands = [re.sub(r"\s+#.*$", "", line).strip() for line in hint.splitlines()[1:]
                        if line.startswith("  ")]
            self.assertEqual(4, len(commands), hint)
            self.assertTrue(commands[0].endswith("demo-service"), commands)
            self.assertEqual('isql -v "Divero Demo"', commands[2])
            self.assertTrue(commands[3].endswith("demo-stop"), commands)
            pid_file = os.path.join(folder, "services", "divero", "pid")

            # isql reads the query from the script's own input; the commands before it read none.
            script = "set -e\n" + "\n".join(commands[:3]) + "\n"
            session = run(["bash", "-c", script], env, stdin=QUERY)
            self.assertEqual(0, session.returncode, session.stdout + session.stderr)
            self.assertIn("Connected!", session.stdout)
            self.assertIn("rows fetched", session.stdout, session.stdout)
            self.assertTrue(os.path.exists(pid_file))
            with open(pid_file, encoding="utf-8") as f:
                pid = int(f.read())

            again = run(["bash", os.path.join(SOURCE_DIR, "scripts", "demo.sh"), BUILD_DIR], env)
            self.assertEqual(0, again.returncode, again.stdout + again.stderr)
            self.assertIn("leaves it running", again.stdout)
            self.assertIn("rows fetched", again.stdout)
            with open(pid_file, encoding="utf-8") as f:
                self.assertEqual(pid, int(f.read()))
            os.kill(pid, 0)

            stop = run(["bash", "-c", commands[3]], env)
            self.assertEqual(0, stop.returncode, stop.stdout + stop.stderr)
            self.assertFalse(os.path.exists(pid_file))
            with self.assertRaises(ProcessLookupError):
                os.kill(pid, 0)

            started = time.monotonic()
            refused = run(["bash", "-c", "\n".join(commands[1:3])], env, stdin=QUERY)
            self.assertLess(time.monotonic() - started, FAILED_CONNECT_SECONDS)
            self.assertNotEqual(0, refused.returncode)
            self.assertIn("[08001]", refused.stdout + refused.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

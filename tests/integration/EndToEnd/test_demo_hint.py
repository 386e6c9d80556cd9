#!/usr/bin/python3
"""The demo's closing hint, followed as printed, runs a query through isql on a service left running.

Runs scripts/demo.sh on the built driver with its files in a folder of its own (DIVERO_DEMO_DIR),
then the hint's commands one by one in one shell: `make demo-service` (a new service on new ports,
the DSN rewritten for them), `source .../env.sh`, `isql -v "Divero Demo"` with a query on its input,
and `make demo-stop`, after which the service is gone.
test_demo_hint.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR, BUILD_DIR = sys.argv[1], sys.argv[2]
QUERY = "SELECT * FROM sample\n"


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

            stop = run(["bash", "-c", commands[3]], env)
            self.assertEqual(0, stop.returncode, stop.stdout + stop.stderr)
            self.assertFalse(os.path.exists(pid_file))
            with self.assertRaises(ProcessLookupError):
                os.kill(pid, 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

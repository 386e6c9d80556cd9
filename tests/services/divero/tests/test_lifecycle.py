"""Starting the service on free ports with its own CA, and stopping it cleanly."""
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

SERVICE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "diveroservice.py")
START_LIMIT_SECONDS = 60
STOP_LIMIT_SECONDS = 10


class LifecycleTest(unittest.TestCase):
    def test_start_trust_and_stop(self):
        with tempfile.TemporaryDirectory() as directory:
            state = os.path.join(directory, "divero")
            process = subprocess.Popen([sys.executable, SERVICE, "--dir", state],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                ports_file = os.path.join(state, "ports.json")
                deadline = time.time() + START_LIMIT_SECONDS
                while not os.path.exists(ports_file):
                    self.assertIsNone(process.poll(), "the service ended early")
                    self.assertLess(time.time(), deadline, "no ports.json")
                    time.sleep(0.1)
                with open(ports_file) as f:
                    ports = json.load(f)
                self.assertNotEqual(ports["api_port"], ports["stream_port"])
                context = ssl.create_default_context(cafile=ports["ca_file"])
                for port in (ports["api_port"], ports["stream_port"]):
                    with socket.create_connection(("127.0.0.1", port), timeout=10) as raw:
                        with context.wrap_socket(raw, server_hostname="127.0.0.1") as tls:
                            self.assertTrue(tls.version())
                untrusted = ssl.create_default_context()
                with socket.create_connection(("127.0.0.1", ports["api_port"]), timeout=10) as raw:
                    with self.assertRaises(ssl.SSLError):
                        untrusted.wrap_socket(raw, server_hostname="127.0.0.1")
                began = time.time()
                process.send_signal(signal.SIGTERM)
                self.assertEqual(0, process.wait(timeout=STOP_LIMIT_SECONDS))
                self.assertLess(time.time() - began, STOP_LIMIT_SECONDS)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait(timeout=STOP_LIMIT_SECONDS)


if __name__ == "__main__":
    unittest.main()

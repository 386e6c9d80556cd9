#!/usr/bin/python3
"""Real ODBC clients connect to the local Divero service through the registered driver.

Run with Debian's interpreter (it sees python3-pyodbc); needs the "divero" fixture.
test_connect.py [IODBC_CLIENT]
"""
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import pyodbc

import endtoend
from endtoend import setUpModule, tearDownModule  # noqa: F401 (unittest calls them)


class SilentPort:
    """A loopback port that never answers a connection attempt: its listen queue is full, so the
    kernel drops every further opening packet, as a firewall that drops them would."""

    def __enter__(self):
        self._listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(0)
        self.port = self._listener.getsockname()[1]
        self._fillers = []
        for _ in range(3):
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            filler.connect_ex(("127.0.0.1", self.port))
            self._fillers.append(filler)
        time.sleep(0.1)
        return self

    def __exit__(self, *exc):
        for s in self._fillers + [self._listener]:
            s.close()


class FifoRescue:
    """Opens the FIFO for writing, and closes it, whenever a reader is blocked opening it after in_after
    seconds: a connect that reads the FIFO ends (late) instead of hanging the test for ever."""

    def __init__(self, fifo, after):
        self._fifo = fifo
        self._after = after
        self._done = threading.Event()

    def __enter__(self):
        self._thread = threading.Thread(target=self._rescue, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._done.set()
        self._thread.join()

    def _rescue(self):
        if self._done.wait(self._after):
            return
        while not self._done.wait(0.1):
            try:
                os.close(os.open(self._fifo, os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass  # no reader yet


class ConnectTest(unittest.TestCase):
    def setUp(self):
        self.registration = endtoend.REGISTRATION

    def test_isql_and_iusql_connect_by_dsn(self):
        for program in ("isql", "iusql"):
            with self.subTest(program=program):
                run = endtoend.run_client([program, "-v", endtoend.DSN], stdin="quit\n")
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                self.assertIn("Connected!", run.stdout)

    def test_isql_connects_by_connection_string(self):
        # iusql takes only a DSN: it puts "DSN=" before whatever it is given.
        run = endtoend.run_client(["isql", "-v", "-k", endtoend.connection_string()], stdin="quit\n")
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertIn("Connected!", run.stdout)

    def test_pyodbc_connects_by_dsn_and_by_connection_string(self):
        for text in (f"DSN={endtoend.DSN}", endtoend.connection_string()):
            with self.subTest(connection=text.split(";")[0]):
                connection = pyodbc.connect(text, autocommit=True)
                try:
                    self.assertIn("Divero", connection.getinfo(pyodbc.SQL_DRIVER_NAME))
                finally:
                    connection.close()

    def test_wrong_secret_key_is_an_authentication_error_and_stays_out_of_the_log(self):
        secret = "WrongSecretKeyThatMustNotBeLogged000000001"
        with self.assertRaises(pyodbc.Error) as caught:
            pyodbc.connect(endtoend.connection_string(PWD=secret), autocommit=True)
        self.assertEqual("28000", caught.exception.args[0], caught.exception)
        self.assertIn("signature we calculated does not match", str(caught.exception))
        log = self.registration.driver_log()
        self.assertIn("PWD", log)
        self.assertNotIn(secret, log)

    def connect_attempts(self, port):
        """The connects that the driver failed on the endpoint 127.0.0.1:port, by its log."""
        return len(re.findall(rf"SQLDriverConnect\w*: .*Unable to connect to endpoint 127\.0\.0\.1:{port}\b",
                              self.registration.driver_log()))

    def assert_pyodbc_connect_fails_in_time(self, port, timeout, attrs_before=None, **keys):
        start = time.monotonic()
        with self.assertRaises(pyodbc.Error) as caught:
            pyodbc.connect(endtoend.connection_string(EndpointOverride=f"127.0.0.1:{port}", **keys),
                           autocommit=True, attrs_before=attrs_before)
        elapsed = time.monotonic() - start
        self.assertEqual("08001", caught.exception.args[0], caught.exception)
        self.assertIn(f"Unable to connect to endpoint 127.0.0.1:{port}", str(caught.exception))
        # pyodbc connects a second time (by the ANSI call) when the first (wide) call fails.
        attempts = self.connect_attempts(port)
        self.assertIn(attempts, (1, 2))
        self.assertLess(elapsed, attempts * timeout + endtoend.CONNECT_MARGIN)
        return elapsed / attempts

    def test_refused_endpoint_fails_within_the_connect_timeout(self):
        # Refused attempts fail at once: the client retries with back-off only while the timeout lasts.
        self.assert_pyodbc_connect_fails_in_time(endtoend.closed_port(), 3, ConnectTimeout="3", RequestTimeout="3")

    def test_silent_endpoint_fails_at_the_connect_timeout(self):
        with SilentPort() as silent:
            each = self.assert_pyodbc_connect_fails_in_time(silent.port, 2, ConnectTimeout="2")
        self.assertGreater(each, 1.9)

    def test_connection_timeout_attribute_stands_for_a_missing_connect_timeout(self):
        # SQL_ATTR_CONNECTION_TIMEOUT (113), set before connecting, is the default of ConnectTimeout.
        with SilentPort() as silent:
            each = self.assert_pyodbc_connect_fails_in_time(silent.port, 2, attrs_before={113: 2})
        self.assertGreater(each, 1.9)

    def test_login_timeout_ends_a_connect_to_an_endpoint_that_never_answers(self):
        # The kernel takes the connections, nobody reads or answers: only the login timeout ends the
        # connect early. pyodbc's timeout is SQL_ATTR_LOGIN_TIMEOUT, and pyodbc connects twice.
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as listener:
            listener.bind(("127.0.0.1", 0))
            listener.listen(64)
            port = listener.getsockname()[1]
            start = time.monotonic()
            with self.assertRaises(pyodbc.Error) as caught:
                pyodbc.connect(endtoend.connection_string(EndpointOverride=f"https://127.0.0.1:{port}"),
                               autocommit=True, timeout=2)
            elapsed = time.monotonic() - start
        self.assertEqual("HYT00", caught.exception.args[0], caught.exception)
        print(f"[ figure ] pyodbc.connect(timeout=2) failed after {elapsed:.2f} s")
        self.assertLess(elapsed, 5.0)

    def test_an_untrusted_service_certificate_fails_the_connect_at_once_with_08001(self):
        # The system's CAs, not the local service's: the handshake fails, which no retry mends.
        start = time.monotonic()
        with self.assertRaises(pyodbc.Error) as caught:
            pyodbc.connect(endtoend.connection_string(TrustedCerts="/etc/ssl/certs/ca-certificates.crt"),
                           autocommit=True)
        self.assertLess(time.monotonic() - start, 2 * endtoend.CONNECT_MARGIN)
        self.assertEqual("08001", caught.exception.args[0], caught.exception)
        self.assertIn(f"Unable to connect to endpoint {endtoend.service()['endpoint']}", str(caught.exception))

    def test_a_trusted_certs_that_is_no_regular_file_fails_the_connect_at_once_with_08001(self):
        # libcurl would block for ever opening a FIFO, whatever ConnectTimeout says.
        with tempfile.TemporaryDirectory(prefix="divero-certs-") as folder:
            fifo = os.path.join(folder, "fifo.pem")
            os.mkfifo(fifo)
            link = os.path.join(folder, "link.pem")
            os.symlink(fifo, link)
            for name in (fifo, link, folder, "/dev/null"):
                with self.subTest(TrustedCerts=name), FifoRescue(fifo, after=5 + 2 * endtoend.CONNECT_MARGIN):
                    start = time.monotonic()
                    with self.assertRaises(pyodbc.Error) as caught:
                        pyodbc.connect(endtoend.connection_string(TrustedCerts=name, ConnectTimeout="5"),
                                       autocommit=True)
                    self.assertLess(time.monotonic() - start, endtoend.CONNECT_MARGIN)
                    self.assertEqual("08001", caught.exception.args[0], caught.exception)
                    self.assertIn(f"error setting certificate file: {name} (not a regular file)",
                                  str(caught.exception))

    def test_only_a_plain_no_in_verify_ssl_lets_an_untrusted_certificate_through(self):
        untrusted = "/etc/ssl/certs/ca-certificates.crt"
        for value, connects in (("yes", False), ("on", False), ("2", False), ("garbage", False), ("", False),
                                ("1 ", False), ("0", True), ("false", True), ("FALSE", True)):
            with self.subTest(VerifySSL=value):
                text = endtoend.connection_string(TrustedCerts=untrusted, VerifySSL=value)
                if connects:
                    pyodbc.connect(text, autocommit=True).close()
                    continue
                with self.assertRaises(pyodbc.Error) as caught:
                    pyodbc.connect(text, autocommit=True)
                self.assertEqual("08001", caught.exception.args[0], caught.exception)
        log = self.registration.driver_log()
        for value in ("yes", "garbage", ""):
            warning = f'Invalid value "{value}" specified for VerifySSL. Certificates are verified'
            self.assertTrue(warning in log, warning)

    def test_isql_reports_the_unreachable_endpoint_with_08001_in_time(self):
        with SilentPort() as silent:
            registration = endtoend.Registration(EndpointOverride=f"127.0.0.1:{silent.port}", ConnectTimeout="2")
            try:
                start = time.monotonic()
                run = subprocess.run(["isql", "-v", endtoend.DSN], input="quit\n", capture_output=True, text=True,
                                     timeout=60, env=registration.environment())
                elapsed = time.monotonic() - start
            finally:
                registration.close()
        self.assertNotEqual(0, run.returncode)
        self.assertLess(elapsed, 2 + endtoend.CONNECT_MARGIN)
        self.assertIn("[08001]", run.stdout)
        self.assertIn(f"Unable to connect to endpoint 127.0.0.1:{silent.port}", run.stdout)

    def test_iodbc_client_reports_the_unreachable_endpoint_with_08001_in_time(self):
        endtoend.require_iodbc_client(self)
        with SilentPort() as silent:
            start = time.monotonic()
            run = endtoend.run_client([endtoend.IODBC_CLIENT, endtoend.IODBC, endtoend.connection_string(
                EndpointOverride=f"127.0.0.1:{silent.port}", ConnectTimeout="2")], manager="iODBC")
            elapsed = time.monotonic() - start
        self.assertEqual(1, run.returncode, run.stdout + run.stderr)
        self.assertLess(elapsed, 2 + endtoend.CONNECT_MARGIN)
        self.assertIn(f"08001: [Orlek][AOMessages] (10001) Divero Error No: 99, Error Message: Unable to connect to "
                      f"endpoint 127.0.0.1:{silent.port}", run.stdout)

    def test_perl_dbd_odbc_connects_by_dsn_and_by_connection_string(self):
        script = ("use strict; use DBI; for my $c (@ARGV) { my $h = DBI->connect(\"dbi:ODBC:$c\", undef, undef, "
                  "{RaiseError => 1, PrintError => 0}); print \"connected\\n\"; $h->disconnect; }")
        run = endtoend.run_client(["perl", "-e", script, f"DSN={endtoend.DSN}", endtoend.connection_string()])
        self.assertEqual(0, run.returncode, run.stdout + run.stderr)
        self.assertEqual(["connected", "connected"], run.stdout.split())

    def test_iodbc_connects_by_dsn_and_by_connection_string(self):
        endtoend.require_iodbc_client(self)
        for text in (f"DSN={endtoend.DSN}", endtoend.connection_string()):
            with self.subTest(connection=text.split(";")[0]):
                run = endtoend.run_client([endtoend.IODBC_CLIENT, endtoend.IODBC, text], manager="iODBC")
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                self.assertIn("connected", run.stdout)

    def test_iodbctest_queries_by_dsn(self):
        # Debian's iodbctest has iODBC built in: no manager library in the process tells the driver
        # who loaded it, nor gives it an installer function to read the DSN with.
        program = shutil.which("iodbctest")
        self.assertIsNotNone(program, "iodbctest comes with Debian's iodbc package (scripts/install-deps.sh)")
        run = endtoend.run_client([program, f"DSN={endtoend.DSN}"], manager="iODBC",
                                  stdin="SELECT id, name FROM sample ORDER BY id\nquit\n")
        self.assertNotIn("SQLSTATE=", run.stdout + run.stderr)
        self.assertIn("Driver: ", run.stdout)
        self.assertRegex(run.stdout, r"\n1 +\|alpha +\n2 +\|beta ")
        self.assertIn("result set 1 returned 3 rows.", run.stdout)


class DemoTest(unittest.TestCase):
    def test_demo_shows_rows_tables_and_the_diagnostic_and_can_run_again(self):
        demo = os.path.join(endtoend.BINARY, "demo")
        for attempt in (1, 2):
            with self.subTest(attempt=attempt):
                run = endtoend.run_demo()
                self.assertEqual(0, run.returncode, run.stdout + run.stderr)
                self.assertIn('isql -v "Divero Demo"', run.stdout)
                self.assertNotIn("Could not SQLConnect", run.stdout + run.stderr)
                self.assertRegex(run.stdout, r"\| 1 +\| alpha +\| 9007199254740993 ")
                self.assertIn("3 rows fetched", run.stdout)
                self.assertRegex(run.stdout, r"\| default +\| sample +\| TABLE ")
                self.assertRegex(run.stdout, r"\[42000\].*Table no_such_table does not exist")
                with open(os.path.join(demo, "odbc.ini"), encoding="utf-8") as f:
                    self.assertIn("[Divero Demo]", f.read())
                # The service it started is stopped again.
                self.assertFalse(os.path.exists(os.path.join(demo, "services", "divero", "pid")))


class LibraryTest(unittest.TestCase):
    def test_no_unresolved_symbols(self):
        run = subprocess.run(["ldd", "-r", endtoend.LIBRARY], capture_output=True, text=True, timeout=60)
        self.assertEqual(0, run.returncode, run.stderr)
        self.assertNotIn("undefined symbol", run.stdout + run.stderr)

    def test_odbcinst_lists_the_registered_driver(self):
        run = subprocess.run(["odbcinst", "-q", "-d"], capture_output=True, text=True, timeout=60,
                             env=endtoend.REGISTRATION.environment("unixODBC"))
        self.assertIn("[Divero]", run.stdout.split())

    def test_system_registration_goes_through_odbcinst(self):
        # ODBCSYSINI stands for the system folder, so that the test touches no system file.
        with tempfile.TemporaryDirectory(prefix="divero-system-") as folder:
            env = dict(os.environ, ODBCSYSINI=folder)
            env.pop("ODBCINSTINI", None)
            register = subprocess.run(["bash", os.path.join(endtoend.SOURCE, "scripts", "register-driver.sh"),
                                       "--system", "--driver", endtoend.LIBRARY],
                                      capture_output=True, text=True, timeout=60, env=env)
            self.assertEqual(0, register.returncode, register.stderr)
            self.assertIn("AwsRegion=", register.stdout)
            # The DSN template is named apart from the driver it names.
            sections = [line for line in register.stdout.splitlines() if line.startswith("[")]
            self.assertEqual(["[My Divero]"], sections, register.stdout)
            self.assertIn("\nDriver=Divero\n", register.stdout)
            listed = subprocess.run(["odbcinst", "-q", "-d", "-n", "Divero"], capture_output=True, text=True,
                                    timeout=60, env=env)
            self.assertIn(f"Driver={endtoend.LIBRARY}", listed.stdout)
            # The README's removal step takes the registration back.
            removed = subprocess.run(["odbcinst", "-u", "-d", "-n", "Divero"], capture_output=True, text=True,
                                     timeout=60, env=env)
            self.assertEqual(0, removed.returncode, removed.stdout + removed.stderr)
            drivers = subprocess.run(["odbcinst", "-q", "-d"], capture_output=True, text=True, timeout=60, env=env)
            self.assertNotIn("[Divero]", drivers.stdout.split())


if __name__ == "__main__":
    endtoend.main()

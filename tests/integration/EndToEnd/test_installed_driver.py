#!/usr/bin/python3
"""The driver as `make install` lays it out, used as the README says, through isql on the local service.

`make install DESTDIR=<folder>` installs the already built library of this build folder, stripped,
with what it finds beside itself, and lists the files in a manifest of the test's own (the build
folder's is that of the user's own install); register-driver.sh --system registers the installed
copy in a private odbcinst.ini (ODBCSYSINI). No variable or file of the build tree or of the user
points the driver at its settings, messages or CA file: HOME is an empty folder, ORLEKINI and
ORLEK_DIVERO_ODBC_INI are unset unless a case sets the latter. Needs the "divero" fixture.
test_installed_driver.py [IODBC_CLIENT]
"""
import filecmp
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import endtoend

SYSTEM_CA_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"
PREFIX = "/usr/local"
DSN = "Installed Divero"
FAILING = "SELECT * FROM no_such_table"
# Seconds a connect may keep trying an endpoint it cannot use: bounds the failing cases.
CONNECT_TIMEOUT = "3"

INSTALL = None
USERS_MANIFEST = None


class Installation:
    """`make install` into a temporary DESTDIR, registered in ini files of the same folder."""

    def __init__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="divero-installed-")
        self.folder = self._folder.name
        self.destdir = os.path.join(self.folder, "destdir")
        self.manifest = os.path.join(self.folder, "install_manifest.txt")
        run = endtoend.run_make("install", self.destdir, self.manifest, PREFIX)
        if run.returncode != 0:
            raise AssertionError("make install failed:\n" + run.stdout + run.stderr)
        self.libdir = self.destdir + PREFIX + "/lib/divero"
        self.library = os.path.join(self.libdir, "libdiveroodbc.so")
        self.ini = os.path.join(self.folder, "ini")
        self.home = os.path.join(self.folder, "home")
        os.makedirs(self.ini)
        os.makedirs(self.home)
        # The files as installed, put back before each case.
        self.originals = os.path.join(self.folder, "originals")
        os.makedirs(self.originals)
        for name in ("cacerts.pem", "orlek.diveroodbc.ini"):
            shutil.copy(os.path.join(self.libdir, name), self.originals)
        register = subprocess.run(["bash", os.path.join(endtoend.SOURCE, "scripts", "register-driver.sh"),
                                   "--system", "--driver", self.library],
                                  env=self.environment(), capture_output=True, text=True, timeout=60)
        if register.returncode != 0:
            raise AssertionError("register-driver.sh --system failed:\n" + register.stdout + register.stderr)

    def environment(self, **variables):
        env = dict(os.environ, ODBCSYSINI=self.ini, ODBCINI=os.path.join(self.ini, "odbc.ini"), HOME=self.home)
        for name in ("ORLEKINI", "ORLEK_DIVERO_ODBC_INI", "ODBCINSTINI"):
            env.pop(name, None)
        env.update(variables)
        return env

    def restore(self):
        """The installed files as make install left them; no settings file of the user."""
        for name in os.listdir(self.originals):
            shutil.copy(os.path.join(self.originals, name), self.libdir)
        for name in os.listdir(self.home):
            os.remove(os.path.join(self.home, name))

    def write_dsn(self, **overrides):
        keys = endtoend.dsn_keys(ConnectTimeout=CONNECT_TIMEOUT, **overrides)
        with open(os.path.join(self.ini, "odbc.ini"), "w", encoding="utf-8") as f:
            f.write(f"[{DSN}]\nDriver=Divero\n" + "".join(f"{k}={v}\n" for k, v in keys.items()))

    def isql(self, query, **variables):
        # In a folder of its own: the driver would also take a settings file from the current folder.
        run = subprocess.run(["isql", "-v", "-b", DSN], input=query + "\n", capture_output=True, text=True,
                             timeout=120, env=self.environment(**variables), cwd=self.home)
        return run.returncode, run.stdout + run.stderr

    def close(self):
        self._folder.cleanup()


def setUpModule():
    global INSTALL, USERS_MANIFEST
    USERS_MANIFEST = endtoend.file_state(endtoend.USERS_MANIFEST)
    INSTALL = Installation()


def tearDownModule():
    INSTALL.close()


def logging_settings(folder):
    """Driver-wide settings that log at DEBUG into folder, as the README's Logging section shows."""
    return f"[Driver]\nANSIENCODING=UTF-8\nLogLevel=DEBUG\nLogPath={folder}\n"


def section_names(library):
    """The names of the library's ELF sections, as readelf lists them."""
    listing = subprocess.run(["readelf", "--section-headers", "--wide", library], capture_output=True, text=True,
                             check=True, timeout=60).stdout
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", listing, re.MULTILINE))


def logs_in(folder):
    return [name for name in os.listdir(folder) if os.path.getsize(os.path.join(folder, name)) > 0]


class InstalledDriverTest(unittest.TestCase):
    def setUp(self):
        INSTALL.restore()

    def test_install_lays_out_what_the_driver_looks_for_beside_itself(self):
        for name in ("libdiveroodbc.so", "cacerts.pem", "orlek.diveroodbc.ini", "en-US/ODBCMessages.xml",
                     "en-US/AOMessages.xml", "en-US/DSMessages.xml", "en-US/DSIamMessages.xml"):
            self.assertTrue(os.path.isfile(os.path.join(INSTALL.libdir, name)), name)
        self.assertTrue(filecmp.cmp(SYSTEM_CA_BUNDLE, os.path.join(INSTALL.libdir, "cacerts.pem"), shallow=False))
        with open(os.path.join(INSTALL.ini, "odbcinst.ini"), encoding="utf-8") as f:
            self.assertIn(f"Driver={INSTALL.library}", f.read())

    def test_install_writes_its_own_manifest_and_not_the_build_folders(self):
        with open(INSTALL.manifest, encoding="utf-8") as f:
            self.assertIn(PREFIX + "/lib/divero/libdiveroodbc.so", f.read().splitlines())
        self.assertEqual(USERS_MANIFEST, endtoend.file_state(endtoend.USERS_MANIFEST))

    def test_installed_library_carries_no_debug_information(self):
        sections = section_names(INSTALL.library)
        self.assertIn(".text", sections)
        self.assertIn(".dynsym", sections)
        self.assertEqual([], sorted(name for name in sections if name.startswith(".debug") or name == ".symtab"))

    def test_default_ca_file_is_cacerts_pem_beside_the_library(self):
        installed = os.path.join(INSTALL.libdir, "cacerts.pem")
        missing = os.path.join(INSTALL.folder, "no-such-ca.pem")
        # The installed bundle is read (a missing file would fail setting it), but does not
        # hold the local service's CA.
        untrusted = "Unable to connect to endpoint 127.0.0.1:"
        # (name, CA file put in place of the installed cacerts.pem or None, TrustedCerts or None,
        #  connects, texts of the failure)
        cases = [
            ("the system's bundle lacks the service's CA", None, None, False,
             [untrusted, "SSL certificate problem: unable to get local issuer certificate"]),
            ("the service's CA as cacerts.pem", endtoend.service()["ca_file"], None, True, []),
            ("an explicit TrustedCerts that does not exist", endtoend.service()["ca_file"], missing, False,
             ["error setting certificate file: " + missing]),
        ]
        for name, replacement, trusted, connects, texts in cases:
            with self.subTest(name):
                INSTALL.restore()
                if replacement:
                    shutil.copy(replacement, installed)
                INSTALL.write_dsn(TrustedCerts=trusted)
                status, output = INSTALL.isql("SELECT * FROM sample")
                if connects:
                    self.assertEqual(0, status, output)
                    self.assertIn("rows fetched", output)
                else:
                    self.assertNotEqual(0, status, output)
                    self.assertIn("[08001]", output)
                    for text in texts:
                        self.assertIn(text, output)

    def test_diagnostics_and_log_come_from_the_files_installed_beside_the_library(self):
        logs = os.path.join(INSTALL.folder, "logs-installed")
        os.makedirs(logs, exist_ok=True)
        with open(os.path.join(INSTALL.libdir, "orlek.diveroodbc.ini"), "a", encoding="utf-8") as f:
            f.write(f"LogLevel=DEBUG\nLogPath={logs}\n")
        INSTALL.write_dsn()
        status, output = INSTALL.isql(FAILING)
        self.assertNotIn("Could not open error message files", output)
        self.assertIn("no_such_table", output)
        # The service's reason in the text of the installed AOMessages.xml.
        self.assertIn("[Orlek][AOMessages] (10001) Error Message: SYNTAX_ERROR", output)
        self.assertTrue(logs_in(logs), os.listdir(logs))

    def test_settings_come_from_the_variable_then_beside_the_library_then_home(self):
        beside = os.path.join(INSTALL.libdir, "orlek.diveroodbc.ini")
        own = os.path.join(INSTALL.folder, "own-settings.ini")
        home = os.path.join(INSTALL.home, ".orlek.diveroodbc.ini")
        # (name, settings files that log into their own folder, variables, the file whose folder gets the log)
        cases = [
            ("ORLEK_DIVERO_ODBC_INI before the file beside the library", [own, beside],
             {"ORLEK_DIVERO_ODBC_INI": own}, own),
            ("the file beside the library before the one in HOME", [beside, home], {}, beside),
            ("the one in HOME when none is beside the library", [home], {}, home),
            ("ORLEKINI is not read", [own], {"ORLEKINI": own}, None),
        ]
        INSTALL.write_dsn()
        for name, files, variables, chosen in cases:
            with self.subTest(name):
                INSTALL.restore()
                if beside not in files:
                    os.remove(beside)
                folders = {}
                for path in files:
                    folders[path] = tempfile.mkdtemp(prefix="logs-", dir=INSTALL.folder)
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(logging_settings(folders[path]))
                status, output = INSTALL.isql("SELECT * FROM sample", **variables)
                self.assertEqual(0, status, output)
                for path, folder in folders.items():
                    if path == chosen:
                        self.assertTrue(logs_in(folder), f"no log from {path}")
                    else:
                        self.assertEqual([], logs_in(folder), f"a log from {path}")


if __name__ == "__main__":
    endtoend.main()

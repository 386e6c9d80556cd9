"""What every end-to-end test shares: the local Divero service's DSN keys and the ini files.

The files are written by scripts/register-driver.sh, the same script the demo uses, into a
fresh folder per test program; `environment(manager)` names them for unixODBC or iODBC.
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("DIVERO_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..")))
BINARY = os.environ.get("DIVERO_BINARY_DIR", os.path.join(SOURCE, "build"))
LIBRARY = os.path.join(BINARY, "libdiveroodbc.so")
DSN = "Divero Test"
IODBC = "/usr/lib/x86_64-linux-gnu/libiodbc.so.2"
# What a failed connect may take beyond the connect timeout: starting the client, loading the
# driver, reading its settings and the process's own scheduling; four times that where the client
# runs with the AddressSanitizer runtime preloaded (make test-asan), which slows every start.
CONNECT_MARGIN = 1.5 * (4 if "libasan" in os.environ.get("LD_PRELOAD", "") else 1)


def service():
    """The fixture's ports file: endpoints, CA, region and keys."""
    with open(os.path.join(os.environ["DIVERO_SERVICES_DIR"], "divero", "ports.json"), encoding="utf-8") as f:
        return json.load(f)


def dsn_keys(**overrides):
    """The DSN keys that reach the local service, in order; an override of None drops a key."""
    s = service()
    keys = {
        "AwsRegion": s["region"],
        "EndpointOverride": s["endpoint"],
        "StreamingEndpointOverride": s["stream_endpoint"],
        "TrustedCerts": s["ca_file"],
        "AuthenticationType": "IAM Credentials",
        "UID": s["access_key_id"],
        "PWD": s["secret_access_key"],
        "S3OutputLocation": "s3://e2e-bucket/results/",
        "Schema": "default",
    }
    for key, value in overrides.items():
        if value is None:
            keys.pop(key, None)
        else:
            keys[key] = value
    return keys


def closed_port():
    """A loopback port on which nothing listens (it was free a moment ago)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def connection_string(**overrides):
    """A DSN-less connection string on the registered driver "Divero"."""
    parts = ["DRIVER={Divero}"] + [f"{k}={{{v}}}" if ";" in v else f"{k}={v}" for k, v in dsn_keys(**overrides).items()]
    return ";".join(parts)


class Registration:
    """The driver and a DSN registered in ini files of a temporary folder."""

    def __init__(self, log_level="DEBUG", **overrides):
        self._folder = tempfile.TemporaryDirectory(prefix="divero-e2e-")
        self.folder = self._folder.name
        pairs = [f"{k}={v}" for k, v in dsn_keys(**overrides).items()]
        subprocess.run(["bash", os.path.join(SOURCE, "scripts", "register-driver.sh"), "--dir", self.folder,
                        "--driver", LIBRARY, "--messages", os.path.join(SOURCE, "messages"),
                        "--log-level", log_level, "--dsn", DSN] + pairs,
                       check=True, capture_output=True, text=True)
        # The driver-wide settings: messages and log.
        self.settings = os.path.join(self.folder, "orlek.diveroodbc.ini")

    def environment(self, manager="unixODBC"):
        env = dict(os.environ, ODBCINI=os.path.join(self.folder, "odbc.ini"), ORLEK_DIVERO_ODBC_INI=self.settings)
        env.pop("ORLEKINI", None)
        env.pop("ODBCINSTINI", None)
        env.pop("ODBCSYSINI", None)
        if manager == "iODBC":
            env["ODBCINSTINI"] = os.path.join(self.folder, "odbcinst.ini")
        else:
            env["ODBCSYSINI"] = self.folder
        return env

    def apply(self, manager="unixODBC"):
        """Points this process's driver manager at the files (before it first loads them)."""
        wanted = self.environment(manager)
        os.environ.clear()
        os.environ.update(wanted)

    def driver_log(self):
        """Every log line the driver wrote for this registration."""
        text = ""
        logs = os.path.join(self.folder, "logs")
        for name in sorted(os.listdir(logs)) if os.path.isdir(logs) else []:
            with open(os.path.join(logs, name), encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def close(self):
        self._folder.cleanup()


# One registration per test program: unixODBC keeps the first ini folder it read for the life of
# the process. The test programs take setUpModule and tearDownModule from here.
REGISTRATION = None
# The iODBC client program, the first argument of a test program.
IODBC_CLIENT = None


def setUpModule():
    global REGISTRATION
    REGISTRATION = Registration()
    REGISTRATION.apply("unixODBC")


def tearDownModule():
    REGISTRATION.close()


def run_client(arguments, manager="unixODBC", stdin=""):
    """A client program on the registration's files, for unixODBC or iODBC."""
    return subprocess.run(arguments, input=stdin, capture_output=True, text=True, timeout=300,
                          env=REGISTRATION.environment(manager))


def run_demo():
    """scripts/demo.sh on this build, as make demo runs it (its own service, files in build/demo)."""
    return subprocess.run(["bash", os.path.join(SOURCE, "scripts", "demo.sh"), BINARY],
                          capture_output=True, text=True, timeout=300)


# The manifest of the user's own make install from this build folder (root's after a sudo make
# install): make uninstall reads it, so the tests' installs give their own and leave this one be.
USERS_MANIFEST = os.path.join(BINARY, "install_manifest.txt")


def run_make(target, destdir, manifest, prefix="/usr/local"):
    """make install or make uninstall of this build folder, with the test's own DESTDIR and manifest."""
    # A make of its own, not a part of the make that may be running the tests.
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    return subprocess.run(["make", "-C", SOURCE, target, f"RELEASE_BUILD_DIR={BINARY}", f"DESTDIR={destdir}",
                           f"PREFIX={prefix}", f"INSTALL_MANIFEST={manifest}", "JOBS=2"],
                          env=env, capture_output=True, text=True, timeout=600)


def file_state(path):
    """What would show that path was written, replaced or removed: its bytes, inode and times."""
    if not os.path.lexists(path):
        return None
    status = os.lstat(path)
    with open(path, "rb") as f:
        return f.read(), status.st_ino, status.st_mode, status.st_uid, status.st_mtime_ns


def require_iodbc_client(test):
    if not IODBC_CLIENT:
        test.skipTest("no iODBC client given")


def main():
    """Runs the calling test program: PROGRAM [IODBC_CLIENT] [unittest arguments]."""
    global IODBC_CLIENT
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        IODBC_CLIENT = sys.argv.pop(1)
    unittest.main(module="__main__", verbosity=2)

"""The peer: a throwaway PostgreSQL cluster holding the same rows, fetched through psqlODBC by the
same clients. Runs as the "postgres" user (initdb and postgres refuse root); the package's own
cluster is neither used nor stopped."""
import csv
import glob
import os
import pwd
import shutil
import socket
import subprocess

import benchtables
from benchprocess import pinned

PSQLODBC = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"


def _bin_dir():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"), key=lambda p: int(p.split("/")[4]))
    return os.path.dirname(found[-1]) if found else None


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def _as_postgres(command, **kwargs):
    return subprocess.run(["runuser", "-u", "postgres", "--"] + command, check=True, capture_output=True,
                          text=True, **kwargs)


def _write_csv(stream_file, path):
    _, rows = benchtables.stream_rows(stream_file)
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f)
        for row in rows:
            writer.writerow(["" if v is None else v for v in row])


class Cluster:
    def __init__(self, folder, bin_dir, cores):
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.bin = bin_dir
        self.cores = cores
        self.port = _free_port()

    def start(self):
        os.makedirs(self.folder)
        user = pwd.getpwnam("postgres")
        os.chown(self.folder, user.pw_uid, user.pw_gid)
        _as_postgres([os.path.join(self.bin, "initdb"), "-D", self.data, "-A", "trust", "-U", "postgres",
                      "--no-sync", "-E", "UTF8", "--locale=C"], timeout=300)
        options = f"-p {self.port} -k {self.folder} -c listen_addresses=127.0.0.1 -c fsync=off"
        # The server's processes are all children of the one pg_ctl starts, and keep its cores.
        _as_postgres(pinned([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-o", options, "-w", "-t", "120",
                             "-l", os.path.join(self.folder, "server.log"), "start"], self.cores), timeout=180)

    def stop(self):
        if os.path.exists(os.path.join(self.data, "postmaster.pid")):
            _as_postgres([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-m", "fast", "-w", "stop"],
                         timeout=120)

    def psql(self, *arguments):
        subprocess.run([os.path.join(self.bin, "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1",
                        "-p", str(self.port), "-U", "postgres", "-d", "postgres", *arguments],
                       check=True, capture_output=True, text=True, timeout=3600)

    def load(self, table, stream_file):
        csv_file = os.path.join(self.folder, f"{table}.csv")
        _write_csv(stream_file, csv_file)
        self.psql("-c", benchtables.postgres_ddl(f"bench_{table}", benchtables.TABLES[table]))
        self.psql("-c", f"\\copy bench_{table} FROM '{csv_file}' WITH (FORMAT csv)")
        self.psql("-c", f"VACUUM ANALYZE bench_{table}")
        os.remove(csv_file)


class Peer:
    """The cluster with the benchmark's tables loaded, and psqlODBC configured to reach it; the
    cluster runs on the given cores (all when None)."""

    def __init__(self, folder, streams, cores=None):
        self.folder = folder
        self.streams = streams
        self.cores = cores
        self.cluster = None
        self.odbc = os.path.join(os.path.dirname(folder), "pgodbc")

    @staticmethod
    def missing():
        """Why the peer cannot run here, or None."""
        if not _bin_dir() or not os.path.exists(PSQLODBC):
            return "not installed (scripts/install-deps.sh --bench)"
        return None

    def __enter__(self):
        os.makedirs(self.odbc, exist_ok=True)
        with open(os.path.join(self.odbc, "odbcinst.ini"), "w", encoding="utf-8") as f:
            f.write(f"[PostgreSQLBench]\nDriver={PSQLODBC}\n")
        open(os.path.join(self.odbc, "odbc.ini"), "w").close()
        self.cluster = Cluster(self.folder, _bin_dir(), self.cores)
        try:
            self.cluster.start()
            for table, stream_file in self.streams.items():
                self.cluster.load(table, stream_file)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *_):
        try:
            self.cluster.stop()
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)

    def environment(self):
        return dict(os.environ, ODBCSYSINI=self.odbc, ODBCINI=os.path.join(self.odbc, "odbc.ini"))

    def connection_string(self, settings):
        return (f"DRIVER={{PostgreSQLBench}};Server=127.0.0.1;Port={self.cluster.port};"
                f"Database=postgres;UID=postgres;{settings}")

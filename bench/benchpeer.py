"""The peer: a throwaway PostgreSQL cluster holding the same rows, fetched through psqlODBC by the
same client. Runs as the "postgres" user (initdb and postgres refuse root); the package's own
cluster is neither used nor stopped."""
import csv
import glob
import os
import pwd
import shutil
import socket
import subprocess

import benchtables
from benchprocess import rate, run_json

PSQLODBC = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so"
SETTINGS = [("UseDeclareFetch=1", ["narrow", "wide"]), ("UseDeclareFetch=0", ["narrow"])]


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
    def __init__(self, folder, bin_dir):
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.bin = bin_dir
        self.port = _free_port()

    def start(self):
        os.makedirs(self.folder)
        user = pwd.getpwnam("postgres")
        os.chown(self.folder, user.pw_uid, user.pw_gid)
        _as_postgres([os.path.join(self.bin, "initdb"), "-D", self.data, "-A", "trust", "-U", "postgres",
                      "--no-sync", "-E", "UTF8", "--locale=C"], timeout=300)
        options = f"-p {self.port} -k {self.folder} -c listen_addresses=127.0.0.1 -c fsync=off"
        _as_postgres([os.path.join(self.bin, "pg_ctl"), "-D", self.data, "-o", options, "-w", "-t", "120",
                      "-l", os.path.join(self.folder, "server.log"), "start"], timeout=180)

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


def measure(run, streams, folder):
    """Adds the peer's rows to the run; returns the narrow bound rows/s with UseDeclareFetch=1."""
    bin_dir = _bin_dir()
    if not bin_dir or not os.path.exists(PSQLODBC):
        run.add(case="psqlODBC", table="-", mode="-", rows=0, wall_s=0.0, cpu_s=0.0, checksum="",
                status="not installed (scripts/install-deps.sh --bench)")
        return None
    odbc = os.path.join(os.path.dirname(folder), "pgodbc")
    os.makedirs(odbc, exist_ok=True)
    with open(os.path.join(odbc, "odbcinst.ini"), "w", encoding="utf-8") as f:
        f.write(f"[PostgreSQLBench]\nDriver={PSQLODBC}\n")
    environment = dict(os.environ, ODBCSYSINI=odbc, ODBCINI=os.path.join(odbc, "odbc.ini"))
    open(environment["ODBCINI"], "w").close()
    cluster = Cluster(folder, bin_dir)
    floors = {r["table"]: r for r in run.rows if r["case"] == "floor"}
    peer_rate = None
    try:
        cluster.start()
        for table, stream_file in streams.items():
            cluster.load(table, stream_file)
        for settings, tables in SETTINGS:
            for table in tables:
                connection = (f"DRIVER={{PostgreSQLBench}};Server=127.0.0.1;Port={cluster.port};"
                              f"Database=postgres;UID=postgres;{settings}")
                answer = run_json([run.args.client, "fetch", connection, f"SELECT * FROM bench_{table}", "bound",
                                   "1000"], env=environment)
                status = answer.get("error", "ok")
                if status == "ok" and answer.get("checksum") != floors.get(table, {}).get("checksum"):
                    status = "ok (values differ from the floor's)"
                run.add(case="psqlODBC", table=table, mode=settings, rows=answer.get("rows", 0),
                        wall_s=answer.get("wall_s", 0.0), cpu_s=answer.get("cpu_s", 0.0),
                        checksum=answer.get("checksum", ""), status=status,
                        idle_hwm_kib=answer.get("idle_hwm_kib"), end_hwm_kib=answer.get("end_hwm_kib"),
                        peak_above_idle_mib=round((answer.get("end_hwm_kib", 0) - answer.get("idle_hwm_kib", 0))
                                                  / 1024.0, 1))
                if table == "narrow" and settings == "UseDeclareFetch=1" and "error" not in answer:
                    peer_rate = rate(answer["rows"], answer["wall_s"])
    except (subprocess.CalledProcessError, OSError) as error:
        detail = getattr(error, "stderr", "") or str(error)
        run.add(case="psqlODBC", table="-", mode="-", rows=0, wall_s=0.0, cpu_s=0.0, checksum="",
                status=f"failed: {detail.strip()[-300:]}")
    finally:
        try:
            cluster.stop()
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return peer_rate

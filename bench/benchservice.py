"""A local Divero service instance of the benchmark's own: instant query states, the benchmark's
tables, an ODBC configuration pointing the driver at it, and a plain client reading its stream."""
import json
import os
import signal
import subprocess
import sys
import time

import benchtables
from benchprocess import pinned

START_LIMIT_SECONDS = 900   # building and selecting ten million rows in SQLite takes a while
STREAM_PAGE_ROWS = 10000    # what the driver asks for by default
PAGE_ROWS = 1000            # the most a result page holds, which the driver asks for


class BenchService:
    def __init__(self, args, tables, cores=None):
        self.args = args
        self.tables = tables
        self.cores = cores
        self.state = os.path.join(args.out, "divero")
        self.odbc = os.path.join(args.out, "odbc")
        self.process = None
        self.ports = None
        self.client = None

    def __enter__(self):
        os.makedirs(self.odbc, exist_ok=True)
        fixture = self._write_fixture()
        service = os.path.join(self.args.source_dir, "tests", "services", "divero", "diveroservice.py")
        log = open(os.path.join(self.args.out, "service.log"), "w", encoding="utf-8")
        self.process = subprocess.Popen(pinned([sys.executable, service, "--dir", self.state, "--fixture", fixture,
                                                "--queued-seconds", "0", "--running-seconds", "0", "--bench"],
                                               self.cores),
                                        stdout=log, stderr=subprocess.STDOUT)
        log.close()
        try:
            self.ports = self._wait_for_ports()
            self._write_odbc_files()
            sys.path.insert(0, os.path.join(self.args.source_dir, "tests", "services", "divero", "tests"))
            import localclient
            self.client = localclient.LocalDivero(self.ports)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *_):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def _write_fixture(self):
        default = os.path.join(self.args.source_dir, "tests", "services", "divero", "fixture.json")
        with open(default, encoding="utf-8") as f:
            fixture = json.load(f)
        catalog = next(c for c in fixture["catalogs"] if c["name"] == "AwsDataCatalog")
        schema = next(s for s in catalog["schemas"] if s["name"] == "default")
        for name, count in self.tables.items():
            columns = benchtables.TABLES.get(name, benchtables.NARROW)
            schema["tables"].append(benchtables.fixture_table(f"bench_{name}", columns, count))
        path = os.path.join(self.args.out, "fixture.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(fixture, f)
        return path

    def _wait_for_ports(self):
        ports_file = os.path.join(self.state, "ports.json")
        deadline = time.time() + START_LIMIT_SECONDS
        while not os.path.exists(ports_file):
            if self.process.poll() is not None:
                raise RuntimeError(f"the local service ended early; see {self.args.out}/service.log")
            if time.time() > deadline:
                raise RuntimeError("the local service did not start")
            time.sleep(0.1)
        with open(ports_file, encoding="utf-8") as f:
            return json.load(f)

    def _write_odbc_files(self):
        p = self.ports
        with open(os.path.join(self.odbc, "odbcinst.ini"), "w", encoding="utf-8") as f:
            f.write(f"[DiveroBench]\nDriver={os.path.abspath(self.args.library)}\n")
        with open(os.path.join(self.odbc, "odbc.ini"), "w", encoding="utf-8") as f:
            f.write(f"[DiveroBench]\nDriver=DiveroBench\nAwsRegion={p['region']}\n"
                    f"EndpointOverride={p['endpoint']}\nStreamingEndpointOverride={p['stream_endpoint']}\n"
                    f"TrustedCerts={p['ca_file']}\nAuthenticationType=IAM Credentials\n"
                    f"UID={p['access_key_id']}\nPWD={p['secret_access_key']}\n"
                    f"S3OutputLocation=s3://bench-results/\n")
        with open(os.path.join(self.odbc, "orlek.ini"), "w", encoding="utf-8") as f:
            f.write(f"[Driver]\nERRORMESSAGESPATH={os.path.join(self.args.source_dir, 'messages')}\n"
                    f"LogPath={self.odbc}/\nLogLevel=0\nANSIENCODING=UTF-8\nODBCInstLib={self.args.installer}\n")

    def environment(self):
        orlek = os.path.join(self.odbc, "orlek.ini")
        return dict(os.environ, ODBCSYSINI=self.odbc, ODBCINI=os.path.join(self.odbc, "odbc.ini"),
                    ORLEKINI=orlek, ORLEK_DIVERO_ODBC_INI=orlek, LANG="C.UTF-8", LC_ALL="C.UTF-8")

    @staticmethod
    def connection_string(settings):
        return "DSN=DiveroBench" + (";" + settings if settings else "")

    def read_stream(self, sql, path):
        """Reads the query's whole result stream twice as the driver does: the first time into a
        file in stream form (metadata, header row, rows) for the floor, which also has the service
        render its bodies; the second time discarding the bytes, timing the stream requests alone.
        Returns the file and those seconds."""
        with open(path, "w", encoding="utf-8") as out:
            self._stream(sql, out.write)
        return path, self._stream(sql, lambda _: None)

    def render_pages(self, sql):
        """Reads every result page of the query as the driver asks for them (the largest page), so
        that the service has rendered them before a paged case is timed. Returns the seconds."""
        query_id = self.run_query(sql)
        token, began = None, time.perf_counter()
        while True:
            payload = {"QueryExecutionId": query_id, "MaxResults": PAGE_ROWS}
            if token:
                payload["NextToken"] = token
            answer = self.client.call("GetQueryResults", payload)
            if answer.status != 200:
                raise RuntimeError(f"pages of {sql}: HTTP {answer.status} {answer.text[:200]!r}")
            token = answer.json().get("NextToken")
            if not token:
                return time.perf_counter() - began

    def run_query(self, sql):
        """Runs a query to its end; in benchmark mode this computes its result once for the driver."""
        query_id = self.client.start(sql)
        status = self.client.wait(query_id, limit=START_LIMIT_SECONDS)
        if status["State"] != "SUCCEEDED":
            raise RuntimeError(f"{sql}: {status}")
        return query_id

    def _stream(self, sql, write):
        query_id = self.run_query(sql)
        token, first, seconds = None, True, 0.0
        while True:
            began = time.perf_counter()
            answer = self.client.stream(query_id, max_results=STREAM_PAGE_ROWS, next_token=token)
            seconds += time.perf_counter() - began
            if answer.status != 200:
                raise RuntimeError(f"stream of {sql}: HTTP {answer.status} {answer.text[:200]!r}")
            lines = answer.text.split("\n")
            if lines and lines[-1] == "":
                lines.pop()
            token = lines.pop() if lines and not lines[-1].startswith("{") else None
            skip = 0 if first else 1   # every later response repeats the header row
            write("".join(line + "\n" for line in lines[skip:]))
            first = False
            if token is None:
                return seconds

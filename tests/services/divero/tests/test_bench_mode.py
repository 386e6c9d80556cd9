"""Benchmark mode: answers served from bodies rendered once are those of the normal mode; in
either mode a page or stream response costs what its own rows cost, not the whole result."""
import collections.abc
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import types
import unittest

SERVICE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, SERVICE_DIR)
from localclient import LocalDivero, stream_token  # noqa: E402
from localdivero import queries, statements  # noqa: E402
from localdivero.benchbodies import BenchBodies  # noqa: E402

SERVICE = os.path.join(SERVICE_DIR, "diveroservice.py")
START_LIMIT_SECONDS = 60
SQL = "SELECT n, label FROM numbers WHERE n <= 2500"


def start_service(state, *options):
    process = subprocess.Popen([sys.executable, SERVICE, "--dir", state, *options],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ports_file = os.path.join(state, "ports.json")
    deadline = time.time() + START_LIMIT_SECONDS
    while not os.path.exists(ports_file):
        if process.poll() is not None or time.time() > deadline:
            process.kill()
            raise AssertionError("the service did not start")
        time.sleep(0.1)
    with open(ports_file) as f:
        return process, LocalDivero(json.load(f))


def stop_service(process):
    process.send_signal(signal.SIGTERM)
    process.wait(timeout=10)


def stream_texts(client, max_results):
    """The bodies of every stream response of one run of SQL, tokens taken out."""
    query_id, status = client.run(SQL)
    assert status["State"] == "SUCCEEDED", status
    texts = []
    for answer in client.stream_pages(query_id, max_results=max_results):
        token = stream_token(answer.text)
        texts.append(answer.text if token is None else answer.text[:-len(token) - 1])
    return texts


def page_bodies(client):
    query_id, status = client.run(SQL)
    assert status["State"] == "SUCCEEDED", status
    return [answer.json() for answer in client.pages(query_id, max_results=1000)]


class BenchModeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.normal, cls.normal_client = start_service(os.path.join(cls.folder.name, "normal"))
        cls.bench, cls.bench_client = start_service(os.path.join(cls.folder.name, "bench"), "--bench")

    @classmethod
    def tearDownClass(cls):
        stop_service(cls.normal)
        stop_service(cls.bench)
        cls.folder.cleanup()

    def test_stream_responses_are_those_of_the_normal_mode_at_every_run(self):
        expected = stream_texts(self.normal_client, 1000)
        self.assertEqual(3, len(expected))
        for _ in range(2):  # the second run is served from the rendered files
            self.assertEqual(expected, stream_texts(self.bench_client, 1000))

    def test_stream_tokens_belong_to_each_query(self):
        query_id, _ = self.bench_client.run(SQL)
        rows = sum(len(a.text.splitlines()) for a in self.bench_client.stream_pages(query_id, max_results=1000))
        # metadata, three header rows, 2500 rows, two tokens
        self.assertEqual(1 + 3 + 2500 + 2, rows)

    def test_pages_are_those_of_the_normal_mode_with_tokens_of_their_own_query(self):
        expected = page_bodies(self.normal_client)
        for _ in range(2):
            pages = page_bodies(self.bench_client)
            self.assertEqual(len(expected), len(pages))
            for want, got in zip(expected, pages):
                self.assertEqual(want["ResultSet"], got["ResultSet"])
                self.assertEqual("NextToken" in want, "NextToken" in got)

    def test_a_changing_statement_is_not_cached(self):
        self.bench_client.run("CREATE TABLE bench_changes (x bigint)")
        for value in (1, 2):
            _, status = self.bench_client.run(f"INSERT INTO bench_changes VALUES ({value})")
            self.assertEqual("SUCCEEDED", status["State"])
        query_id, _ = self.bench_client.run("SELECT count(*) FROM bench_changes")
        self.assertEqual("2", self.bench_client.pages(query_id)[0].json()["ResultSet"]["Rows"][1]["Data"][0]
                         ["VarCharValue"])


class WatchedRows(collections.abc.Sequence):
    """A result's rows made on demand, counting how many the answers take."""

    def __init__(self, count):
        self.count = count
        self.taken = 0

    def __len__(self):
        return self.count

    def __getitem__(self, index):
        if isinstance(index, slice):
            numbers = range(self.count)[index]
            self.taken += len(numbers)
            return [[str(n)] for n in numbers]
        self.taken += 1
        return [str(range(self.count)[index])]

    def __radd__(self, other):
        return list(other) + self[:]


def next_page(query, token):
    body = json.loads(queries.results_page(query, 1000, token))
    return len(body["ResultSet"]["Rows"]), body.get("NextToken")


def next_stream_response(query, token):
    body, _, _ = queries.stream_body(query, 1000, token)
    text = body.decode("utf-8") if isinstance(body, bytes) else body
    token = stream_token(text)
    return text.count("\n") - (token is not None), token


class AnswerCostTest(unittest.TestCase):
    """A long result: each answer takes its own rows and no others, in either mode."""
    ROWS = 1_000_000

    def test_each_answer_takes_only_its_rows(self):
        with tempfile.TemporaryDirectory() as folder:
            for mode, bench in (("normal", None), ("bench", BenchBodies(folder))):
                # three pages of 1000 rows, the header row first; three stream responses of 1000
                # rows, the first with the column information, each with the header row
                for kind, answer, lines_read in (("page", next_page, 3000),
                                                 ("stream", next_stream_response, 1 + 3 + 3000)):
                    with self.subTest(mode=mode, kind=kind):
                        rows = WatchedRows(self.ROWS)
                        query = queries.Query(types.SimpleNamespace(bench=bench),
                                              {"QueryString": "SELECT n FROM t", "_OutputLocation": "s3://r/"},
                                              None, [], "SUCCEEDED", None)
                        query._finish("SUCCEEDED", result=statements.Result([("n", "integer", "UNKNOWN")], rows,
                                                                             header_row=True))
                        token, lines = None, []
                        for _ in range(3):
                            before = rows.taken
                            count, token = answer(query, token)
                            lines.append(count)
                            self.assertLessEqual(rows.taken - before, 1000)
                        self.assertIsNotNone(token)
                        self.assertEqual(lines_read, sum(lines))


if __name__ == "__main__":
    unittest.main()

"""Benchmark mode: answers served from bodies rendered once are those of the normal mode."""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from localclient import LocalDivero, stream_token  # noqa: E402

SERVICE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "diveroservice.py")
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


if __name__ == "__main__":
    unittest.main()

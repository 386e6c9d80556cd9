"""Hostile requests get a clear answer and leave the service answering everyone else."""
import json
import socket
import ssl
import unittest
import uuid

from localclient import LocalDivero, unique_sql

LOGGED_BODY_LIMIT = 64 * 1024
BODY_LIMIT = 64 * 1024 * 1024


class RobustnessTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.divero = LocalDivero()

    def test_deeply_nested_json(self):
        depth = 100000
        for opening, closing in (("[", "]"), ('{"a":', "}")):
            with self.subTest(opening):
                body = ('{"QueryString": "SELECT 1", "Tags": ' + opening * depth + "1" +
                        closing * depth + "}").encode("ascii")
                answer = self.divero.call("StartQueryExecution", body=body)
                self.assertEqual((400, "SerializationException"), (answer.status, answer.error))
        self.assertEqual(200, self.divero.call("GetCatalogs").status)

    def test_lone_surrogate_is_refused_and_poisons_nothing(self):
        marker = unique_sql("SELECT 'lone \ud800 surrogate'")
        answer = self.divero.call("StartQueryExecution", {
            "QueryString": marker,
            "ResultConfiguration": {"OutputLocation": "s3://test-results/"}})
        self.assertEqual((400, "InvalidRequestException"), (answer.status, answer.error))
        self.assertIn("surrogate", answer.json()["message"])
        query_id, status = self.divero.run(unique_sql("SELECT 'after the surrogate'"))
        self.assertEqual("SUCCEEDED", status["State"])
        self.assertEqual(200, self.divero.call("GetQueryResults",
                                               {"QueryExecutionId": query_id}).status)
        entries = self.divero.log()
        self.assertTrue(any("\\ud800" in e["body"] for e in entries))

    def test_body_over_the_limit_is_answered_413(self):
        ports = self.divero.ports
        path = "/oversized-" + uuid.uuid4().hex
        with socket.create_connection(("127.0.0.1", ports["api_port"]), timeout=30) as raw:
            with self.divero.tls.wrap_socket(raw, server_hostname="127.0.0.1") as tls:
                tls.sendall((f"POST {path} HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                             f"Content-Type: application/x-amz-json-1.1\r\n"
                             f"X-Amz-Target: ZazireDivero.GetCatalogs\r\n"
                             f"Content-Length: {BODY_LIMIT + 1}\r\n\r\n").encode("ascii"))
                answer = b""
                while True:
                    try:
                        chunk = tls.recv(65536)
                    except (ssl.SSLError, ConnectionError):
                        break
                    if not chunk:
                        break
                    answer += chunk
        head, _, body = answer.partition(b"\r\n\r\n")
        self.assertTrue(head.startswith(b"HTTP/1.1 413 "), head)
        self.assertEqual("RequestEntityTooLargeException", json.loads(body)["__type"])
        logged = [e for e in self.divero.log() if e["path"] == path]
        self.assertEqual([(BODY_LIMIT + 1, "")], [(e["body_bytes"], e["body"]) for e in logged])

    def test_request_log_keeps_the_start_of_large_bodies(self):
        marker = unique_sql("SELECT 'long'")
        sql = marker + " " + "x" * (100 * 1024)
        answer = self.divero.call("StartQueryExecution", {"QueryString": sql})
        self.assertEqual(200, answer.status, answer.text[:200])
        entry = next(e for e in self.divero.log() if marker in e["body"])
        self.assertEqual(LOGGED_BODY_LIMIT, len(entry["body"].encode("utf-8")))
        self.assertGreater(entry["body_bytes"], 100 * 1024)


if __name__ == "__main__":
    unittest.main()

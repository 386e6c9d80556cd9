"""Scripted states, results and faults of the local Divero service appear as configured."""
import http.client
import json
import time
import unittest

from localclient import LocalDivero, unique_sql, values


class ScriptTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.divero = LocalDivero()

    def observed_states(self, query_id):
        seen = []
        deadline = time.time() + 20
        while time.time() < deadline:
            state = self.divero.state(query_id)
            if not seen or seen[-1] != state["State"]:
                seen.append(state["State"])
            if state["State"] in ("SUCCEEDED", "FAILED", "CANCELLED", "CANCELED"):
                return seen, state
            time.sleep(0.02)
        self.fail("query did not finish")

    def test_state_sequence_and_failure(self):
        reason = "SYNTAX_ERROR: line 1:8: Column 'x' cannot be resolved"
        cases = [
            ("success", {"states": [{"state": "QUEUED", "seconds": 0.8},
                                    {"state": "RUNNING", "seconds": 0.8}]},
             ["QUEUED", "RUNNING", "SUCCEEDED"], None),
            ("failure", {"states": [{"state": "RUNNING", "seconds": 0.8}], "fail": reason},
             ["RUNNING", "FAILED"], reason),
            ("other spelling", {"states": [{"state": "SUBMITTED", "seconds": 0.8}],
                                "final_state": "CANCELED"}, ["SUBMITTED", "CANCELED"], None),
        ]
        for name, script, expected, expected_reason in cases:
            with self.subTest(name):
                sql = unique_sql("SELECT id FROM sample")
                with self.divero.script(dict(script, match=sql)):
                    seen, status = self.observed_states(self.divero.start(sql))
                self.assertEqual(expected, seen)
                self.assertEqual(expected_reason, status.get("StateChangeReason"))
                self.assertIn("CompletionDateTime", status)

    def test_pattern_and_scripted_rows(self):
        sql = unique_sql("SELECT scripted")
        script = {"pattern": r"^SELECT scripted -- " + sql.split("-- ")[1] + "$",
                  "columns": [{"name": "a", "type": "integer"}, {"name": "b", "type": "varchar"}],
                  "rows": [[1, "x"], [2, None], [3, "z"]], "page_size": 2}
        with self.divero.script(script):
            query_id, status = self.divero.run(sql)
        self.assertEqual("SUCCEEDED", status["State"])
        pages = self.divero.pages(query_id, max_results=1000)
        self.assertEqual([[["a", "b"], ["1", "x"]], [["2", None], ["3", "z"]]],
                         [[values(r) for r in p.json()["ResultSet"]["Rows"]] for p in pages])
        first = self.divero.stream(query_id, max_results=1000)
        lines = first.text.splitlines()
        self.assertEqual(5, len(lines))
        self.assertEqual({"data": [{"varCharValue": "2"}, {}]}, json.loads(lines[3]))
        second = self.divero.stream(query_id, max_results=1000, next_token=lines[4])
        self.assertEqual([{"data": [{"varCharValue": "a"}, {"varCharValue": "b"}]},
                          {"data": [{"varCharValue": "3"}, {"varCharValue": "z"}]}],
                         [json.loads(line) for line in second.text.splitlines()])

    def test_repeated_rows(self):
        sql = unique_sql("SELECT repeated")
        script = {"match": sql, "columns": ["a:integer"], "rows": [[1], [None], [3]], "repeat_rows": 1000}
        with self.divero.script(script):
            query_id, status = self.divero.run(sql)
        self.assertEqual("SUCCEEDED", status["State"])
        expected = [["1"], [None], ["3"]] * 1000
        paged = [values(r) for p in self.divero.pages(query_id, max_results=1000)
                 for r in p.json()["ResultSet"]["Rows"]]
        self.assertEqual([["a"]] + expected, paged)
        streamed = [[next(iter(d.values()), None) for d in json.loads(line)["data"]]
                    for answer in self.divero.stream_pages(query_id, max_results=1000)
                    for line in answer.text.splitlines() if line.startswith('{"data"')]
        self.assertEqual([row for start in (0, 1000, 2000) for row in [["a"]] + expected[start:start + 1000]],
                         streamed, "each response with the header row")

    def test_spelling(self):
        sql = unique_sql("SELECT 5")
        with self.divero.script({"match": sql, "page_spelling": "lower",
                                 "stream_spelling": "upper"}):
            query_id, _ = self.divero.run(sql)
        page = self.divero.pages(query_id)[0].json()
        self.assertEqual({"data": [{"varCharValue": "5"}]}, page["ResultSet"]["Rows"][1])
        self.assertIn("columnInfo", page["ResultSet"]["ResultSetMetadata"])
        lines = self.divero.stream(query_id).text.splitlines()
        self.assertIn("ColumnInfo", json.loads(lines[0]))
        self.assertEqual({"Data": [{"VarCharValue": "5"}]}, json.loads(lines[2]))

    def test_faults_before_success(self):
        cases = [
            ("GetQueryResults", "server_error", 2, 500, "InternalServerException"),
            ("GetQueryExecution", "throttle", 1, 400, "ThrottlingException"),
            ("StartQueryExecution", "too_many_requests", 1, 400, "TooManyRequestsException"),
            ("GetQueryResultsStream", "unavailable", 3, 503, "ServiceUnavailableException"),
        ]
        for operation, kind, count, status, error in cases:
            with self.subTest(operation):
                sql = unique_sql("SELECT 6")
                faults = [{"operation": operation, "kind": kind, "count": count}]
                with self.divero.script({"match": sql, "faults": faults}):
                    payload = {"QueryString": sql,
                               "ResultConfiguration": {"OutputLocation": "s3://test-results/"}}
                    answers = []
                    if operation == "StartQueryExecution":
                        answers = [self.divero.call(operation, payload) for _ in range(count + 1)]
                    else:
                        query_id, _ = self.divero.run(sql) if operation != "GetQueryExecution" \
                            else (self.divero.start(sql), None)
                        for _ in range(count + 1):
                            if operation == "GetQueryResultsStream":
                                answers.append(self.divero.stream(query_id))
                            else:
                                answers.append(self.divero.call(
                                    operation, {"QueryExecutionId": query_id}))
                self.assertEqual([status] * count + [200], [a.status for a in answers])
                self.assertEqual([error] * count + [None], [a.error for a in answers])

    def test_skipped_requests_before_a_fault(self):
        sql = unique_sql("SELECT n FROM numbers WHERE n <= 10")
        faults = [{"operation": "GetQueryResults", "kind": "server_error", "skip": 1},
                  {"operation": "GetQueryResultsStream", "kind": "too_many_requests",
                   "skip": 2, "count": 2}]
        with self.divero.script({"match": sql, "page_size": 4, "faults": faults}):
            query_id, _ = self.divero.run(sql)
        first = self.divero.call("GetQueryResults", {"QueryExecutionId": query_id})
        self.assertEqual(200, first.status, "the skipped first page")
        second_page = {"QueryExecutionId": query_id, "NextToken": first.json()["NextToken"]}
        self.assertEqual([500, 200], [self.divero.call("GetQueryResults", second_page).status
                                      for _ in range(2)], "page 2 fails once, then is answered")
        streams = [self.divero.stream(query_id) for _ in range(5)]
        self.assertEqual([200, 200, 400, 400, 200], [a.status for a in streams])
        self.assertEqual("TooManyRequestsException", streams[2].error)

    def test_each_fault_counts_requests_for_its_skip(self):
        sql = unique_sql("SELECT 11")
        faults = [{"operation": "GetQueryExecution", "kind": "throttle", "count": 1},
                  {"operation": "GetQueryExecution", "kind": "unavailable", "skip": 2}]
        with self.divero.script({"match": sql, "faults": faults}):
            query_id = self.divero.start(sql)
            answers = [self.divero.call("GetQueryExecution", {"QueryExecutionId": query_id})
                       for _ in range(4)]
        self.assertEqual([400, 200, 503, 200], [a.status for a in answers])

    def test_a_negative_skip_leaves_the_script_out(self):
        sql = unique_sql("SELECT 12")
        faults = [{"operation": "GetQueryResults", "kind": "server_error", "skip": -1}]
        with self.divero.script({"match": sql, "faults": faults}):
            query_id, _ = self.divero.run(sql)
            answer = self.divero.call("GetQueryResults", {"QueryExecutionId": query_id})
        self.assertEqual(200, answer.status)

    def test_dropped_connection(self):
        sql = unique_sql("SELECT 7")
        faults = [{"operation": "GetQueryResults", "kind": "reset"}]
        with self.divero.script({"match": sql, "faults": faults, "refuse_stream": "reset"}):
            query_id, _ = self.divero.run(sql)
            with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
                self.divero.call("GetQueryResults", {"QueryExecutionId": query_id})
            self.assertEqual(200, self.divero.call("GetQueryResults",
                                                   {"QueryExecutionId": query_id}).status)
            with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
                self.divero.stream(query_id)

    def test_malformed_page_and_stream_faults(self):
        sql = unique_sql("SELECT n FROM numbers WHERE n <= 10")
        script = {"match": sql, "page_size": 4, "malformed_pages": [2],
                  "stream_no_final_newline": True}
        with self.divero.script(script):
            query_id, _ = self.divero.run(sql)
        first = self.divero.call("GetQueryResults", {"QueryExecutionId": query_id})
        token = first.json()["NextToken"]
        second = self.divero.call("GetQueryResults", {"QueryExecutionId": query_id,
                                                      "NextToken": token})
        self.assertEqual(200, second.status)
        with self.assertRaises(ValueError):
            json.loads(second.text)
        stream = self.divero.stream(query_id)
        self.assertEqual(200, stream.status)
        self.assertFalse(stream.text.endswith("\n"))
        self.assertEqual(7, len(stream.text.split("\n")))

    def test_refused_stream(self):
        cases = [(True, 400, "InvalidRequestException"),
                 ({"status": 403, "error": "AccessDeniedException", "message": "no"}, 403,
                  "AccessDeniedException")]
        for refusal, status, error in cases:
            with self.subTest(error):
                sql = unique_sql("SELECT 8")
                with self.divero.script({"match": sql, "refuse_stream": refusal}):
                    query_id, _ = self.divero.run(sql)
                answer = self.divero.stream(query_id)
                self.assertEqual((status, error), (answer.status, answer.error))
                self.assertEqual(200, self.divero.call("GetQueryResults",
                                                       {"QueryExecutionId": query_id}).status)

    def test_response_delay(self):
        sql = unique_sql("SELECT 9")
        with self.divero.script({"match": sql,
                                 "response_delay_seconds": {"GetQueryResults": 1}}):
            query_id, _ = self.divero.run(sql)
            began = time.time()
            self.assertEqual(200, self.divero.call("GetQueryResults",
                                                   {"QueryExecutionId": query_id}).status)
            self.assertGreaterEqual(time.time() - began, 1)

    def test_operation_script_narrowed_by_request(self):
        script = {"operation": "GetTable", "request": {"Name": "no_table_for_fault_test"},
                  "faults": [{"kind": "server_error", "count": 1}]}
        request = {"CatalogId": "123456789012", "NamespaceName": "default",
                   "Name": "no_table_for_fault_test"}
        with self.divero.script(script):
            self.assertEqual(500, self.divero.call("GetTable", request).status)
            self.assertEqual("EntityNotFoundException",
                             self.divero.call("GetTable", request).error)
            self.assertEqual(200, self.divero.call("GetTable", dict(request, Name="sample")).status)

    def test_log_shows_faulted_requests_in_order(self):
        sql = unique_sql("SELECT 10")
        faults = [{"operation": "GetQueryResults", "kind": "server_error", "count": 1}]
        with self.divero.script({"match": sql, "faults": faults}):
            query_id, _ = self.divero.run(sql)
            statuses = [self.divero.call("GetQueryResults", {"QueryExecutionId": query_id}).status
                        for _ in range(2)]
        self.assertEqual([500, 200], statuses)
        mine = [e for e in self.divero.log() if query_id in e["body"] or sql in e["body"]]
        self.assertEqual(sorted(e["seq"] for e in mine), [e["seq"] for e in mine])
        self.assertEqual(["ZazireDivero.GetQueryResults"] * 2, [e["target"] for e in mine[-2:]])
        self.assertEqual("ZazireDivero.StartQueryExecution", mine[0]["target"])


if __name__ == "__main__":
    unittest.main()

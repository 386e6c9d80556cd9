"""Scripted paging answers: empty pages with a token, long tokens, timestamps, stalls and resets."""
import http.client
import json
import time
import unittest

from localclient import LocalDivero, stream_token, unique_sql, values

ROWS = 2500


class PagingTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.divero = LocalDivero()

    def scripted_query(self, **script):
        sql = unique_sql("SELECT n FROM scripted")
        plan = {"match": sql, "columns": [{"name": "n", "type": "integer"}],
                "rows": [[i] for i in range(ROWS)]}
        plan.update(script)
        with self.divero.script(plan):
            query_id, status = self.divero.run(sql)
        self.assertEqual("SUCCEEDED", status["State"])
        return query_id

    def test_empty_page_with_a_token_in_the_middle_of_the_pages(self):
        query_id = self.scripted_query(page_size=1000, empty_pages=[2])
        pages = self.divero.pages(query_id, max_results=1000)
        self.assertEqual([1000, 0, 1000, 501],
                         [len(p.json()["ResultSet"]["Rows"]) for p in pages])
        self.assertIn("NextToken", pages[1].json())
        rows = [values(r) for p in pages for r in p.json()["ResultSet"]["Rows"]]
        self.assertEqual([["n"]] + [[str(i)] for i in range(ROWS)], rows)

    def test_empty_response_with_a_token_in_the_middle_of_the_stream(self):
        query_id = self.scripted_query(page_size=1000, empty_pages=[2])
        responses = self.divero.stream_pages(query_id, max_results=1000)
        self.assertEqual(4, len(responses))
        lines = [r.text.rstrip("\n").split("\n") for r in responses]
        self.assertEqual(["columnInfo"], list(json.loads(lines[0][0])))
        self.assertEqual([{"data": [{"varCharValue": "n"}]}, stream_token(responses[1].text)],
                         [json.loads(lines[1][0]), lines[1][1]], "header and token only")
        streamed = [json.loads(line)["data"][0]["varCharValue"]
                    for number, response_lines in enumerate(lines)
                    for line in response_lines[(2 if number == 0 else 1):]
                    if stream_token(line + "\n") is None]
        self.assertEqual([str(i) for i in range(ROWS)], streamed)

    def test_long_tokens_with_characters_to_escape(self):
        query_id = self.scripted_query(page_size=1000, token_length=1000)
        first = self.divero.stream(query_id, max_results=1000)
        token = stream_token(first.text)
        self.assertEqual(1000, len(token))
        self.assertTrue({"+", "/", "="} <= set(token), token)
        second = self.divero.stream(query_id, max_results=1000, next_token=token)
        self.assertEqual(200, second.status, second.text)
        self.assertEqual('{"data":[{"varCharValue":"1000"}]}', second.text.split("\n")[1])
        logged = [e for e in self.divero.log() if e["port"] == "stream" and query_id in e["query"]]
        self.assertIn("%2B%2F%3D", logged[-1]["query"])

        page = self.divero.call("GetQueryResults", {"QueryExecutionId": query_id}).json()
        self.assertEqual(1000, len(page["NextToken"]))
        self.assertEqual(200, self.divero.call("GetQueryResults", {
            "QueryExecutionId": query_id, "NextToken": page["NextToken"]}).status)

    def test_tokens_mangled_on_the_way_are_refused(self):
        query_id = self.scripted_query(page_size=1000)
        token = stream_token(self.divero.stream(query_id, max_results=1000).text)
        self.assertIn("+/=", token)
        for mangled in (token.replace("+", " "), token.replace("/", "%2F"), token[:-1]):
            with self.subTest(mangled=mangled[-6:]):
                answer = self.divero.stream(query_id, max_results=1000, next_token=mangled)
                self.assertEqual((400, "InvalidRequestException"), (answer.status, answer.error))

    def test_exponent_form_timestamps(self):
        began = time.time()
        query_id = self.scripted_query(timestamp_form="exponent")
        answer = self.divero.call("GetQueryExecution", {"QueryExecutionId": query_id})
        self.assertRegex(answer.text, r'"SubmissionDateTime":\d\.\d+E9[,}]')
        self.assertRegex(answer.text, r'"CompletionDateTime":\d\.\d+E9[,}]')
        submitted = answer.json()["QueryExecution"]["Status"]["SubmissionDateTime"]
        self.assertAlmostEqual(began, submitted, delta=30)
        request = {"CatalogId": "other-catalog-id", "NamespaceName": "lake", "Name": "items"}
        plain = self.divero.call("GetTable", request)
        self.assertRegex(plain.text, r'"CreateTime":\d{10}\.?\d*,', "unscripted: the plain form")
        with self.divero.script({"operation": "GetTable", "request": request,
                                 "timestamp_form": "exponent"}):
            table = self.divero.call("GetTable", request)
        self.assertRegex(table.text, r'"CreateTime":\d\.\d+E9,')
        self.assertEqual(plain.json()["Table"]["CreateTime"], table.json()["Table"]["CreateTime"])

    def test_stream_stalls_in_the_middle_of_a_line(self):
        stall = 1
        query_id = self.scripted_query(stream_stall_seconds=stall)
        # Nothing the service holds back can come sooner than the stall after the request left,
        # however late this client reads; what it read before then was sent before the pause.
        # (The gap between two reads is no such bound: a client scheduled late on a loaded machine
        # reads the part before the pause late and sees a shorter gap.)
        began = time.monotonic()
        connection, response = self.divero.open_stream(query_id, max_results=10)
        try:
            # Byte by byte with the time each one came, to find where the body paused.
            arrivals = []
            while True:
                byte = response.read(1)
                if not byte:
                    break
                arrivals.append((time.monotonic(), byte))
        finally:
            connection.close()
        before = b"".join(b for t, b in arrivals if t < began + stall)
        self.assertLess(len(before), len(arrivals), "the rest of the body came after the stall")
        self.assertEqual(1, before.count(b"\n"), "the body pauses in the middle of a line")
        self.assertFalse(before.endswith(b"\n"))
        lines = b"".join(b for _, b in arrivals).decode("utf-8").rstrip("\n").split("\n")
        self.assertEqual(13, len(lines), "metadata, header, ten rows and the token")
        self.assertEqual({"data": [{"varCharValue": "n"}]}, json.loads(lines[1]))

    def test_a_stall_fault_pauses_the_chosen_request_halfway(self):
        sql = unique_sql("SELECT n FROM numbers WHERE n <= 10")
        faults = [{"operation": "GetQueryResults", "kind": "stall", "seconds": 1, "skip": 1},
                  {"operation": "GetQueryResultsStream", "kind": "stall", "seconds": 1}]
        with self.divero.script({"match": sql, "page_size": 4, "faults": faults}):
            query_id, _ = self.divero.run(sql)
        timings = []

        def timed(read):
            began = time.monotonic()
            answer = read()
            timings.append(time.monotonic() - began)
            return answer

        first = timed(lambda: self.divero.call("GetQueryResults", {"QueryExecutionId": query_id}))
        second_page = {"QueryExecutionId": query_id, "NextToken": first.json()["NextToken"]}
        second = timed(lambda: self.divero.call("GetQueryResults", second_page))
        again = timed(lambda: self.divero.call("GetQueryResults", second_page))
        stalled_stream = timed(lambda: self.divero.stream(query_id))
        stream = timed(lambda: self.divero.stream(query_id))
        self.assertEqual(second.text, again.text, "the stalled answer arrives whole")
        self.assertEqual(stalled_stream.text, stream.text)
        self.assertEqual(["4", "5", "6", "7"],
                         [values(r)[0] for r in second.json()["ResultSet"]["Rows"]])
        # A stalled answer ends no sooner than the stall after its request left; a bound below
        # it would let a slow but unstalled call pass for a stalled one.
        stalled = [t >= 1 for t in timings]
        self.assertEqual([False, True, False, True, False], stalled, timings)

    def test_connection_reset_in_the_middle_of_a_page(self):
        sql = unique_sql("SELECT n FROM numbers WHERE n <= 300")
        faults = [{"operation": "GetQueryResults", "kind": "reset_mid_body"},
                  {"operation": "GetQueryResultsStream", "kind": "reset_mid_body"}]
        with self.divero.script({"match": sql, "faults": faults}):
            query_id, _ = self.divero.run(sql)
            for read in (lambda: self.divero.call("GetQueryResults",
                                                  {"QueryExecutionId": query_id}),
                         lambda: self.divero.stream(query_id)):
                with self.assertRaises((http.client.IncompleteRead, ConnectionError)):
                    read()
                self.assertEqual(200, read().status, "only the first request is cut")
        logged = [e for e in self.divero.log() if query_id in e["body"] + e["query"]]
        self.assertEqual(2, sum(1 for e in logged if e["port"] == "stream"))


if __name__ == "__main__":
    unittest.main()

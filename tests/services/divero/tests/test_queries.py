"""Queries through the local Divero service: signing, states, pages, the stream, the log."""
import json
import time
import unittest
import uuid

from localclient import LocalDivero, unique_sql, values


class QueryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.divero = LocalDivero()

    def test_select_1_round_trip(self):
        query_id = self.divero.start("SELECT 1")
        states = []
        while not states or states[-1] not in ("SUCCEEDED", "FAILED", "CANCELLED"):
            states.append(self.divero.state(query_id)["State"])
        self.assertEqual("SUCCEEDED", states[-1])

        answer = self.divero.call("GetQueryResults", {"QueryExecutionId": query_id,
                                                      "MaxResults": 1000})
        self.assertEqual(200, answer.status)
        page = answer.json()
        rows = page["ResultSet"]["Rows"]
        self.assertEqual([{"Data": [{"VarCharValue": "_col0"}]},
                          {"Data": [{"VarCharValue": "1"}]}], rows)
        self.assertEqual([{"CatalogName": "hive", "SchemaName": "", "TableName": "",
                           "Name": "_col0", "Label": "_col0", "Type": "integer",
                           "Precision": 10, "Scale": 0, "Nullable": "UNKNOWN",
                           "CaseSensitive": False}],
                         page["ResultSet"]["ResultSetMetadata"]["ColumnInfo"])
        self.assertEqual(0, page["UpdateCount"])
        self.assertNotIn("NextToken", page)
        self.assertNotIn(": ", answer.text, "pages are compact JSON")

        execution = self.divero.call("GetQueryExecution", {"QueryExecutionId": query_id}).json()
        described = execution["QueryExecution"]
        self.assertEqual("SELECT 1", described["Query"])
        self.assertEqual("DML", described["StatementType"])
        self.assertEqual("s3://test-results/" + query_id + ".csv",
                         described["ResultConfiguration"]["OutputLocation"])
        self.assertEqual({"Database": "default", "Catalog": "AwsDataCatalog"},
                         described["QueryExecutionContext"])
        self.assertEqual("primary", described["WorkGroup"])
        self.assertIn("CompletionDateTime", described["Status"])

    def test_unscripted_queries_pass_through_queued_and_running(self):
        query_id = self.divero.start(unique_sql("SELECT 14"))
        first = self.divero.state(query_id)["State"]
        self.assertIn(first, ("QUEUED", "RUNNING"))
        self.assertEqual("SUCCEEDED", self.divero.wait(query_id)["State"])

    def test_refused_signatures(self):
        cases = [
            ("wrong secret", {"secret": "not-the-secret"}, "InvalidSignatureException"),
            ("unknown key", {"access_key": "AKIDUNKNOWN000000000"}, "UnrecognizedClientException"),
            ("other service", {"signing_name": "glue"}, "InvalidSignatureException"),
            ("unsigned", {"sign": False}, "MissingAuthenticationTokenException"),
        ]
        for name, signing, error in cases:
            with self.subTest(name):
                answer = self.divero.call("StartQueryExecution",
                                          {"QueryString": "SELECT 1"}, **signing)
                self.assertEqual(400, answer.status)
                self.assertEqual(error, answer.error)
                self.assertTrue(answer.json()["message"])
                stream = self.divero.stream("no-such-query", **signing)
                self.assertEqual(400, stream.status)
                self.assertEqual(error, stream.error)

    def test_escaped_query_parameters_are_signed_like_the_client(self):
        query_id, _ = self.divero.run("SELECT 1")
        answer = self.divero.stream(query_id, max_results=5, next_token="a+b/c= d~")
        self.assertEqual("InvalidRequestException", answer.error, answer.text)

    def test_base_path(self):
        answer = self.divero.call("GetCatalogs", {}, path="/divero/")
        self.assertEqual(200, answer.status, answer.text)

    def test_pages_and_stream_carry_the_same_rows(self):
        sql = ("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2500) "
               "SELECT x AS n, 'row ' || x AS label FROM c")
        query_id, status = self.divero.run(sql)
        self.assertEqual("SUCCEEDED", status["State"])

        pages = self.divero.pages(query_id)
        self.assertEqual(3, len(pages))
        self.assertEqual([1000, 1000, 501], [len(p.json()["ResultSet"]["Rows"]) for p in pages])
        for page in pages[:2]:
            self.assertRegex(page.text, r'"NextToken":"[^"]+"')
        self.assertNotIn("NextToken", pages[2].json())
        paged = [values(r) for p in pages for r in p.json()["ResultSet"]["Rows"]]
        self.assertEqual(["n", "label"], paged[0])
        self.assertEqual(["2500", "row 2500"], paged[-1])

        streamed, token, responses = [], None, 0
        while True:
            answer = self.divero.stream(query_id, max_results=1000, next_token=token)
            self.assertEqual(200, answer.status, answer.text)
            self.assertEqual("0", answer.headers["x-amzn-divero-update-count"])
            self.assertTrue(answer.text.endswith("\n"))
            lines = answer.text[:-1].split("\n")
            if responses == 0:
                metadata = json.loads(lines.pop(0))
                self.assertEqual(["n", "label"], [c["name"] for c in metadata["columnInfo"]])
                self.assertEqual(["integer", "varchar"],
                                 [c["type"] for c in metadata["columnInfo"]])
            responses += 1
            header = json.loads(lines.pop(0))
            self.assertEqual([{"varCharValue": "n"}, {"varCharValue": "label"}], header["data"])
            token = None
            try:
                json.loads(lines[-1])
            except ValueError:
                token = lines.pop()
            streamed += [[d.get("varCharValue") for d in json.loads(line)["data"]]
                         for line in lines]
            if token is None:
                break
        self.assertEqual(3, responses)
        self.assertEqual(paged[1:], streamed)

    def test_stop_during_running_phase(self):
        sql = unique_sql("SELECT 2")
        with self.divero.script({"match": sql, "states": [{"state": "QUEUED", "seconds": 0.1},
                                                          {"state": "RUNNING", "seconds": 5}]}):
            began = time.time()
            query_id = self.divero.start(sql)
            while self.divero.state(query_id)["State"] != "RUNNING":
                self.assertLess(time.time() - began, 4)
                time.sleep(0.02)
            stopped = self.divero.call("StopQueryExecution", {"QueryExecutionId": query_id})
            self.assertEqual(200, stopped.status)
            self.assertEqual({}, stopped.json())
            self.assertEqual("CANCELLED", self.divero.state(query_id)["State"])
            self.assertLess(time.time() - began, 4)
            results = self.divero.call("GetQueryResults", {"QueryExecutionId": query_id})
            self.assertEqual("InvalidRequestException", results.error)

    def test_idempotent_start(self):
        token = str(uuid.uuid4()).upper()
        sql = unique_sql("SELECT 3")
        first = self.divero.start(sql, ClientRequestToken=token)
        self.assertEqual(first, self.divero.start(sql, ClientRequestToken=token))
        other = self.divero.call("StartQueryExecution",
                                 {"QueryString": sql + " ", "ClientRequestToken": token,
                                  "ResultConfiguration": {"OutputLocation": "s3://test-results/"}})
        self.assertEqual("InvalidRequestException", other.error)

    def test_start_is_checked(self):
        cases = [
            ("no query", {}, "InvalidRequestException"),
            ("unknown work group", {"QueryString": "SELECT 1", "WorkGroup": "nope"},
             "InvalidRequestException"),
            ("work group without output location",
             {"QueryString": "SELECT 1", "WorkGroup": "analytics"}, "InvalidRequestException"),
            ("bad output location", {"QueryString": "SELECT 1", "ResultConfiguration":
                                     {"OutputLocation": "/tmp/x"}}, "InvalidRequestException"),
            ("kms without key", {"QueryString": "SELECT 1", "ResultConfiguration":
                                 {"OutputLocation": "s3://r/", "EncryptionConfiguration":
                                  {"EncryptionOption": "SSE_KMS"}}}, "InvalidRequestException"),
        ]
        for name, payload, error in cases:
            with self.subTest(name):
                self.assertEqual(error, self.divero.call("StartQueryExecution", payload).error)
        self.assertEqual("InvalidRequestException",
                         self.divero.call("GetQueryExecution",
                                          {"QueryExecutionId": "no-such-id"}).error)

    def test_members_of_the_wrong_type_are_refused(self):
        cases = [
            ("StartQueryExecution", {"QueryString": 1}),
            ("StartQueryExecution", {"QueryString": "SELECT 1", "QueryExecutionContext": "x"}),
            ("StartQueryExecution", {"QueryString": "SELECT 1", "ResultConfiguration":
                                     {"EncryptionConfiguration": ["SSE_S3"]}}),
            ("GetQueryResults", {"QueryExecutionId": "q", "MaxResults": "10"}),
            ("GetQueryResults", {"QueryExecutionId": "q", "MaxResults": True}),
            ("GetNamespaces", {"CatalogId": "AwsDataCatalog", "NextToken": 7}),
            ("GetTables", {"CatalogId": "AwsDataCatalog", "NamespaceName": "default",
                           "Expression": {}}),
        ]
        for operation, payload in cases:
            with self.subTest(operation=operation, payload=payload):
                answer = self.divero.call(operation, payload)
                self.assertEqual((400, "SerializationException"), (answer.status, answer.error))

    def test_syntax_error_fails_the_query(self):
        _, status = self.divero.run(unique_sql("SELEC 1"))
        self.assertEqual("FAILED", status["State"])
        self.assertTrue(status["StateChangeReason"].startswith("SYNTAX_ERROR: "),
                        status["StateChangeReason"])
        _, status = self.divero.run("SELECT * FROM no_such_table")
        self.assertEqual("FAILED", status["State"])
        self.assertTrue(status["StateChangeReason"].startswith("SYNTAX_ERROR: "))

    def test_update_counts(self):
        table = "t_" + uuid.uuid4().hex[:12]
        _, status = self.divero.run(f"CREATE TABLE {table} (a integer, b varchar)")
        self.assertEqual("SUCCEEDED", status["State"])
        query_id, status = self.divero.run(f"INSERT INTO {table} VALUES (1, 'x'), (2, 'y')")
        self.assertEqual("SUCCEEDED", status["State"])
        page = self.divero.pages(query_id)[0].json()
        self.assertEqual(2, page["UpdateCount"])
        self.assertEqual([], page["ResultSet"]["Rows"])
        stream = self.divero.stream(query_id, max_results=10)
        self.assertEqual("2", stream.headers["x-amzn-divero-update-count"])
        lines = stream.text.splitlines()
        self.assertEqual({"data": []}, json.loads(lines[-1]))
        query_id, _ = self.divero.run(f"SELECT b FROM {table} ORDER BY a")
        rows = self.divero.pages(query_id)[0].json()["ResultSet"]["Rows"]
        self.assertEqual([["b"], ["x"], ["y"]], [values(r) for r in rows])

    def test_table_types_and_values(self):
        query_id, status = self.divero.run("SELECT * FROM sample ORDER BY id")
        self.assertEqual("SUCCEEDED", status["State"])
        page = self.divero.pages(query_id)[0].json()
        infos = page["ResultSet"]["ResultSetMetadata"]["ColumnInfo"]
        described = {c["Name"]: (c["Type"], c["Precision"], c["Scale"]) for c in infos}
        self.assertEqual(("integer", 10, 0), described["id"])
        self.assertEqual(("varchar", 40, 0), described["name"])
        self.assertEqual(("bigint", 19, 0), described["big"])
        self.assertEqual(("decimal", 10, 2), described["price"])
        self.assertEqual(("boolean", 0, 0), described["flag"])
        self.assertEqual(("timestamp", 3, 0), described["ts"])
        self.assertEqual(("array", 0, 0), described["tags"])
        self.assertEqual(("map", 0, 0), described["attrs"])
        self.assertEqual(("row", 0, 0), described["point"])
        self.assertEqual(("char", 3, 0), described["code"])
        self.assertEqual(("varchar", 2147483647, 0), described["note"])
        rows = [values(r) for r in page["ResultSet"]["Rows"]]
        header, first, second, third = rows
        self.assertEqual([c["Name"] for c in infos], header)
        row = dict(zip(header, first))
        self.assertEqual("9007199254740993", row["big"])
        self.assertEqual("12.50", row["price"])
        self.assertEqual("true", row["flag"])
        self.assertEqual("2024-01-31 12:34:56.789", row["ts"])
        self.assertEqual("68 65 6c 6c 6f", row["bin"])
        self.assertEqual("[a, b]", row["tags"])
        self.assertEqual("false", dict(zip(header, second))["flag"])
        self.assertEqual("1999-12-31 23:59:59.000", dict(zip(header, second))["ts"])
        self.assertEqual([None] * (len(header) - 1), third[1:])
        self.assertEqual({}, page["ResultSet"]["Rows"][3]["Data"][1])

    def test_expression_types(self):
        query_id, _ = self.divero.run("SELECT CAST(price AS decimal(12,3)) AS p, count(*), "
                                      "1.5 AS r, 'a' AS s FROM sample WHERE id = 1")
        infos = self.divero.pages(query_id)[0].json()["ResultSet"]["ResultSetMetadata"]
        self.assertEqual([("p", "decimal"), ("_col1", "bigint"), ("r", "double"),
                          ("s", "varchar")],
                         [(c["Name"], c["Type"]) for c in infos["ColumnInfo"]])

    def test_empty_limit_keeps_types(self):
        query_id, _ = self.divero.run("SELECT * FROM (SELECT 1 AS a, 'x' AS b, id FROM sample) T "
                                      "LIMIT 0")
        page = self.divero.pages(query_id)[0].json()
        self.assertEqual([{"Data": [{"VarCharValue": "a"}, {"VarCharValue": "b"},
                                    {"VarCharValue": "id"}]}], page["ResultSet"]["Rows"])
        self.assertEqual(["integer", "varchar", "integer"],
                         [c["Type"] for c in page["ResultSet"]["ResultSetMetadata"]["ColumnInfo"]])

    def test_request_log_in_order(self):
        marker = unique_sql("SELECT 4")
        query_id, _ = self.divero.run(marker)
        self.divero.call("GetQueryResults", {"QueryExecutionId": query_id, "MaxResults": 5})
        self.divero.stream(query_id, max_results=5)
        entries = self.divero.log()
        self.assertEqual(list(range(1, len(entries) + 1)), [e["seq"] for e in entries])
        start = next(i for i, e in enumerate(entries) if marker in e["body"])
        mine = [e for e in entries[start:]
                if query_id in e["body"] or query_id in e["query"] or marker in e["body"]]
        operations = [e["target"] or "stream" for e in mine]
        self.assertEqual("ZazireDivero.StartQueryExecution", operations[0])
        self.assertTrue(set(operations[1:-2]) <= {"ZazireDivero.GetQueryExecution"})
        self.assertEqual(["ZazireDivero.GetQueryResults", "stream"], operations[-2:])
        first = mine[0]
        self.assertEqual("POST", first["method"])
        self.assertEqual("application/x-amz-json-1.1", first["headers"]["content-type"])
        self.assertEqual("2016-04-27", first["headers"]["x-amz-api-version"])
        self.assertIn("authorization", first["headers"])
        self.assertEqual(marker, json.loads(first["body"])["QueryString"])
        self.assertEqual("GET", mine[-1]["method"])
        self.assertIn("QueryExecutionId=" + query_id, mine[-1]["query"])


if __name__ == "__main__":
    unittest.main()

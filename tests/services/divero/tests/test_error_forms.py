"""Scripted errors reach the client in each form that clients meet, with their status."""
import unittest
import uuid

from localclient import LocalDivero, error_of, unique_sql

# (form, fault, status, name and message as an SDK reads them, or None where the form has none)
JSON_FORMS = [
    ("json", {"kind": "throttle"}, 400, ("ThrottlingException", "Rate exceeded")),
    ("capital_message", {"kind": "throttle"}, 400, ("ThrottlingException", "Rate exceeded")),
    ("namespaced", {"error": "ValidationException", "status": 400, "message": "bad"}, 400,
     ("ValidationException", "bad")),
    ("header", {"kind": "too_many_requests"}, 400,
     ("TooManyRequestsException", "Too many requests.")),
]
BODILESS_FORMS = [
    ("html", {"kind": "bad_gateway"}, 502),
    ("html", {"kind": "unavailable"}, 503),
    ("empty", {"kind": "server_error"}, 500),
]


class ErrorFormTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.divero = LocalDivero()

    def faulted_answers(self, fault, form):
        """The first (faulted) and second answer of GetQueryResults and of the stream."""
        sql = unique_sql("SELECT 11")
        faults = [dict(fault, operation=operation, form=form)
                  for operation in ("GetQueryResults", "GetQueryResultsStream")]
        with self.divero.script({"match": sql, "faults": faults}):
            query_id, _ = self.divero.run(sql)
            results = {"QueryExecutionId": query_id}
            return [(self.divero.call("GetQueryResults", results),
                     self.divero.call("GetQueryResults", results)),
                    (self.divero.stream(query_id), self.divero.stream(query_id))]

    def test_json_forms_carry_name_and_message(self):
        for form, fault, status, expected in JSON_FORMS:
            for faulted, later in self.faulted_answers(fault, form):
                with self.subTest(form=form, port=faulted.status):
                    self.assertEqual(status, faulted.status)
                    self.assertEqual(expected, error_of(faulted))
                    self.assertEqual(200, later.status)

    def test_forms_differ_as_scripted(self):
        answers = {form: self.faulted_answers(fault, form)[0][0]
                   for form, fault, _, _ in JSON_FORMS}
        self.assertEqual({"__type", "message"}, set(answers["json"].json()))
        self.assertEqual({"__type", "Message"}, set(answers["capital_message"].json()))
        self.assertEqual("divero.api#ValidationException", answers["namespaced"].json()["__type"])
        self.assertEqual({"message"}, set(answers["header"].json()))
        self.assertTrue(answers["header"].headers["x-amzn-errortype"].startswith(
            "TooManyRequestsException:"))

    def test_forms_without_an_error_body(self):
        for form, fault, status in BODILESS_FORMS:
            for faulted, later in self.faulted_answers(fault, form):
                with self.subTest(form=form, status=status):
                    self.assertEqual(status, faulted.status)
                    self.assertEqual(("", None), error_of(faulted))
                    if form == "html":
                        self.assertEqual("text/html", faulted.headers["content-type"])
                        self.assertIn(f"<title>{status} ", faulted.text)
                    else:
                        self.assertEqual("", faulted.text)
                    self.assertEqual(200, later.status)

    def test_operation_scripts_and_stream_refusals_take_a_form(self):
        name = "form_" + uuid.uuid4().hex[:10]
        request = {"CatalogId": "123456789012", "NamespaceName": "default", "Name": name}
        script = {"operation": "GetTable", "request": {"Name": name},
                  "faults": [{"kind": "throttle", "form": "namespaced"}]}
        with self.divero.script(script):
            answer = self.divero.call("GetTable", request)
        self.assertEqual((400, ("ThrottlingException", "Rate exceeded")),
                         (answer.status, error_of(answer)))
        self.assertEqual("divero.api#ThrottlingException", answer.json()["__type"])

        sql = unique_sql("SELECT 12")
        refusal = {"status": 403, "error": "AccessDeniedException", "message": "no",
                   "form": "header"}
        with self.divero.script({"match": sql, "refuse_stream": refusal}):
            query_id, _ = self.divero.run(sql)
        answer = self.divero.stream(query_id)
        self.assertEqual((403, ("AccessDeniedException", "no")), (answer.status, error_of(answer)))

    def test_unknown_form_leaves_the_script_out(self):
        sql = unique_sql("SELECT 13")
        faults = [{"operation": "GetQueryResults", "kind": "throttle", "form": "morse"}]
        with self.divero.script({"match": sql, "faults": faults}):
            query_id, _ = self.divero.run(sql)
            answer = self.divero.call("GetQueryResults", {"QueryExecutionId": query_id})
        self.assertEqual(200, answer.status)


if __name__ == "__main__":
    unittest.main()

"""Requests that a real Divero endpoint refuses are refused here too: signatures and members."""
import datetime
import os
import sys
import unittest
import uuid

from localclient import LocalDivero, unique_sql

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "AwsCore", "peers"))
from botocore_clock import signing_time  # noqa: E402

DEFAULT_CATALOG_ID = "123456789012"
INVALID_TOKEN = "The security token included in the request is invalid."


class SignatureRefusalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.divero = LocalDivero()
        cls.query_id, _ = cls.divero.run("SELECT 1")

    def assert_refused(self, answer, error, message_start):
        self.assertEqual((400, error), (answer.status, answer.error), answer.text)
        self.assertTrue(answer.json()["message"].startswith(message_start), answer.text)

    def test_the_fixture_runs_in_another_region_than_the_default(self):
        self.assertEqual("eu-west-1", self.divero.region)

    def test_signing_region(self):
        for region in ("us-east-1", ""):
            with self.subTest(region=region):
                self.assert_refused(self.divero.call("GetCatalogs", {}, region=region),
                                    "InvalidSignatureException",
                                    "Credential should be scoped to a valid region")
                self.assert_refused(self.divero.stream(self.query_id, region=region),
                                    "InvalidSignatureException",
                                    "Credential should be scoped to a valid region")
        self.assertEqual(200, self.divero.call("GetCatalogs", {}, region="eu-west-1").status)
        self.assertEqual(200, self.divero.stream(self.query_id, region="eu-west-1").status)

    def test_signing_time(self):
        now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
        cases = [(now + datetime.timedelta(minutes=20), "Signature not yet current"),
                 (now - datetime.timedelta(minutes=20), "Signature expired")]
        for signed_at, message in cases:
            with self.subTest(message), signing_time(signed_at):
                self.assert_refused(self.divero.call("GetCatalogs", {}),
                                    "InvalidSignatureException", message)
        with signing_time(now + datetime.timedelta(minutes=5)):
            self.assertEqual(200, self.divero.call("GetCatalogs", {}).status)

    def test_long_term_key_with_a_session_token(self):
        answer = self.divero.call("GetCatalogs", {}, session_token="stray-token")
        self.assert_refused(answer, "UnrecognizedClientException", INVALID_TOKEN)
        answer = self.divero.stream(self.query_id, session_token="stray-token")
        self.assert_refused(answer, "UnrecognizedClientException", INVALID_TOKEN)

    def test_temporary_keys(self):
        suffix = uuid.uuid4().hex[:12].upper()
        current = {"access_key_id": "ASIACURRENT" + suffix, "secret_access_key": "s-" + suffix,
                   "session_token": "token-" + suffix}
        expired = {"access_key_id": "ASIAEXPIRED" + suffix, "secret_access_key": "e-" + suffix,
                   "session_token": "old-" + suffix, "expired": True}

        def signed(key, token):
            return {"access_key": key["access_key_id"], "secret": key["secret_access_key"],
                    "session_token": token}

        with self.divero.registered_keys([current, expired]):
            self.assertEqual(200, self.divero.call(
                "GetCatalogs", {}, **signed(current, current["session_token"])).status)
            self.assert_refused(self.divero.call("GetCatalogs", {}, **signed(current, None)),
                                "UnrecognizedClientException", INVALID_TOKEN)
            self.assert_refused(self.divero.call("GetCatalogs", {}, **signed(current, "other")),
                                "UnrecognizedClientException", INVALID_TOKEN)
            self.assert_refused(self.divero.call(
                "GetCatalogs", {}, **signed(expired, expired["session_token"])),
                "ExpiredTokenException", "The security token included in the request is expired")
            self.assert_refused(self.divero.stream(
                self.query_id, **signed(expired, expired["session_token"])),
                "ExpiredTokenException", "The security token included in the request is expired")
            log = [e for e in self.divero.log() if current["access_key_id"] in
                   e["headers"].get("authorization", "")]
            self.assertTrue(log)
            self.assertTrue(all(e["headers"].get("x-amz-security-token") in (None, "****")
                                for e in log), "session tokens are masked in the log")

    def test_unsigned_payload(self):
        unsigned = {"X-Amz-Content-SHA256": "UNSIGNED-PAYLOAD"}
        self.assert_refused(self.divero.call("GetCatalogs", {}, extra_headers=unsigned),
                            "InvalidSignatureException", "UNSIGNED-PAYLOAD")
        self.assertEqual(200, self.divero.stream(self.query_id, extra_headers=unsigned).status)


class MemberRefusalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.divero = LocalDivero()
        cls.query_id, _ = cls.divero.run("SELECT 1")

    def start(self, **members):
        payload = {"QueryString": unique_sql("SELECT 1"),
                   "ResultConfiguration": {"OutputLocation": "s3://test-results/"}}
        payload.update(members)
        return "StartQueryExecution", payload

    def test_present_but_empty_or_malformed_members(self):
        results = {"QueryExecutionId": self.query_id}
        cases = [
            ("empty token", ("GetQueryResults", dict(results, NextToken=""))),
            ("token too long", ("GetQueryResults", dict(results, NextToken="a" * 1025))),
            ("empty work group", self.start(WorkGroup="")),
            ("work group with a blank", self.start(WorkGroup="my group")),
            ("work group too long", self.start(WorkGroup="w" * 129)),
            ("empty database", self.start(QueryExecutionContext={"Database": ""})),
            ("empty catalog", self.start(QueryExecutionContext={"Catalog": ""})),
            ("empty catalog id", ("GetNamespaces", {"CatalogId": ""})),
            ("catalog given by name", ("GetNamespaces", {"CatalogId": "AwsDataCatalog"})),
            ("other catalog by name", ("GetTables", {"CatalogId": "OtherCatalog",
                                                     "NamespaceName": "lake"})),
            ("empty namespace", ("GetTables", {"CatalogId": DEFAULT_CATALOG_ID,
                                               "NamespaceName": ""})),
            ("empty table name", ("GetTable", {"CatalogId": DEFAULT_CATALOG_ID,
                                               "NamespaceName": "default", "Name": ""})),
            ("empty listing token", ("GetNamespaces", {"CatalogId": DEFAULT_CATALOG_ID,
                                                       "NextToken": ""})),
        ]
        for name, (operation, payload) in cases:
            with self.subTest(name):
                answer = self.divero.call(operation, payload)
                self.assertEqual((400, "InvalidRequestException"), (answer.status, answer.error),
                                 answer.text)
                self.assertTrue(answer.json()["message"])

    def test_stream_parameters(self):
        for token in ("", "t" * 1025):
            with self.subTest(length=len(token)):
                answer = self.divero.stream(self.query_id, next_token=token)
                self.assertEqual((400, "InvalidRequestException"), (answer.status, answer.error))
                self.assertIn("nextToken", answer.json()["message"])
        self.assertEqual(200, self.divero.stream(self.query_id).status)

    def test_accepted_forms_stay_accepted(self):
        cases = [
            ("work group location applies", self.start(ResultConfiguration={"OutputLocation": ""})),
            ("null members are absent", self.start(WorkGroup=None, QueryExecutionContext=None)),
            ("work group by its name", self.start(WorkGroup="primary")),
            ("catalog by id", ("GetNamespaces", {"CatalogId": "other-catalog-id"})),
            ("first page", ("GetQueryResults", {"QueryExecutionId": self.query_id})),
        ]
        for name, (operation, payload) in cases:
            with self.subTest(name):
                answer = self.divero.call(operation, payload)
                self.assertEqual(200, answer.status, answer.text)


if __name__ == "__main__":
    unittest.main()

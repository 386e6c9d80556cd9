"""Temporary keys that the local STS (the aws fixture) handed out are accepted with their own session token."""
import http.server
import json
import os
import sys
import threading
import unittest

import boto3

from localclient import LocalDivero, read_ports

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from localdivero import service  # noqa: E402


class StsKeysTest(unittest.TestCase):
    def test_keys_of_the_local_sts_are_known(self):
        divero = LocalDivero()
        peer = read_ports("aws")
        sts = boto3.client("sts", region_name="us-east-1", endpoint_url=f"http://127.0.0.1:{peer['port']}",
                           aws_access_key_id="testing", aws_secret_access_key="testing")
        issued = sts.assume_role(RoleArn="arn:aws:iam::123456789012:role/reader",
                                 RoleSessionName="divero-service-test")["Credentials"]
        signing = {"access_key": issued["AccessKeyId"], "secret": issued["SecretAccessKey"]}

        answer = divero.call("GetCatalogs", {}, session_token=issued["SessionToken"], **signing)
        self.assertEqual(200, answer.status, answer.text)
        for token in (None, "another-token"):
            with self.subTest(token=token):
                refused = divero.call("GetCatalogs", {}, session_token=token, **signing)
                self.assertEqual("UnrecognizedClientException", refused.error)
        unknown = divero.call("GetCatalogs", {}, access_key="ASIANOTISSUEDBYSTS01",
                              secret=issued["SecretAccessKey"], session_token=issued["SessionToken"])
        self.assertEqual("UnrecognizedClientException", unknown.error)


class FlakyMoto(http.server.ThreadingHTTPServer):
    """A stand-in for moto whose data dump fails the first `failures` times, as moto's does while
    other requests create objects."""

    def __init__(self, failures, roles):
        super().__init__(("127.0.0.1", 0), _FlakyMotoHandler)
        self.failures = failures
        self.dump = json.dumps({"sts": {"AssumedRole": roles}}).encode()
        self.requests = 0
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def close(self):
        self.shutdown()
        self.server_close()


class _FlakyMotoHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def do_GET(self):
        self.server.requests += 1
        failing = self.server.requests <= self.server.failures
        body = b"<h1>Internal Server Error</h1>" if failing else self.server.dump
        self.send_response(500 if failing else 200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class MotoKeyLookupTest(unittest.TestCase):
    ROLE = {"access_key_id": "ASIAISSUEDBYSTS00001", "secret_access_key": "issued-secret",
            "session_token": "issued-token"}

    def lookup(self, failures, key=ROLE["access_key_id"], roles=(ROLE,)):
        moto = FlakyMoto(failures, list(roles))
        self.addCleanup(moto.close)
        divero = service.Service(None, None, None, None, {}, {}, aws_port=moto.server_address[1])
        return divero, moto, divero._lookup_secret(key)

    def test_a_failed_dump_is_asked_for_again(self):
        divero, moto, found = self.lookup(failures=2)
        self.assertEqual(("issued-secret", "issued-token"), (found.secret, found.session_token))
        self.assertEqual(3, moto.requests)
        self.assertIs(found, divero._lookup_secret(self.ROLE["access_key_id"]), "kept once found")
        self.assertEqual(3, moto.requests)

    def test_a_key_the_dump_lacks_is_unknown_at_once(self):
        _, moto, found = self.lookup(failures=0, key="ASIANOTISSUEDBYSTS01")
        self.assertIsNone(found)
        self.assertEqual(1, moto.requests)

    def test_a_dump_that_never_comes_leaves_the_key_unknown(self):
        _, moto, found = self.lookup(failures=1000)
        self.assertIsNone(found)
        self.assertEqual(service._STS_DUMP_TRIES, moto.requests)


if __name__ == "__main__":
    unittest.main()

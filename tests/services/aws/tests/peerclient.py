"""A small client of the local AWS peer for its own tests: signed or unsigned STS, Glue and
instance-metadata calls, answered whole."""
import http.client
import json
import os
import re
import subprocess
import sys
import urllib.parse
import xml.etree.ElementTree as ElementTree

from botocore.auth import SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

HERE = os.path.dirname(os.path.abspath(__file__))
PEER = os.path.join(HERE, "..", "awsservice.py")
# A long-term key in the list the "aws" fixture was given.
GIVEN_KEY = ("testing", "testing", None)
ROLE = "arn:aws:iam::123456789012:role/reader"


def fixture_port():
    with open(os.path.join(os.environ["DIVERO_SERVICES_DIR"], "aws", "ports.json"), encoding="utf-8") as f:
        return json.load(f)["port"]


class Answer:
    def __init__(self, response):
        self.status = response.status
        self.headers = {k.lower(): v for k, v in response.getheaders()}
        self.body = response.read()

    def xml_text(self, name):
        document = ElementTree.fromstring(self.body)
        found = [e.text for e in document.iter() if e.tag.rsplit("}", 1)[-1] == name]
        return found[0] if found else None

    def json(self):
        return json.loads(self.body)


class Peer:
    """Calls to one peer; key: (access key, secret, session token) to sign with, or None."""

    def __init__(self, port):
        self.port = port
        self.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)

    def close(self):
        self.connection.close()

    def send(self, method, path, body=b"", headers=None, signing_name=None, key=GIVEN_KEY, after_signing=None):
        """after_signing(headers, body): changes the request once it is signed; gives (headers, body)."""
        request = AWSRequest(method=method, url=f"http://127.0.0.1:{self.port}{path}", data=body,
                             headers=dict(headers or {}))
        if signing_name and key:
            SigV4Auth(Credentials(*key), signing_name, "us-east-1").add_auth(request)
        sent_headers, sent_body = dict(request.headers.items()), body
        if after_signing:
            sent_headers, sent_body = after_signing(sent_headers, sent_body)
        self.connection.request(method, path, body=sent_body, headers=sent_headers)
        return Answer(self.connection.getresponse())

    def sts(self, form, signed=True, **options):
        body = urllib.parse.urlencode(dict(form, Version="2011-06-15")).encode()
        return self.send("POST", "/", body, {"Content-Type": "application/x-www-form-urlencoded; charset=utf-8"},
                         "sts" if signed else None, **options)

    def glue(self, operation, request, signed=True, body=None, **options):
        return self.send("POST", "/", json.dumps(request).encode() if body is None else body,
                         {"Content-Type": "application/x-amz-json-1.1", "X-Amz-Target": "AWSGlue." + operation},
                         "glue" if signed else None, **options)


class PrivatePeer:
    """A peer of the test's own, started with further options, on a port it picks."""

    def __init__(self, *options):
        self.process = subprocess.Popen([sys.executable, PEER, "--port", "0", *options],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"127\.0\.0\.1:([0-9]+)", line)
        if not found:
            self.stop()
            raise RuntimeError("the peer did not start: " + line)
        self.port = int(found.group(1))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()

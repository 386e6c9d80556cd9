"""The local AWS peer answers as moto does: the same STS, Glue and instance-metadata calls to both
give the same facts (what the driver and the local Divero service read from the answers).

Needs the "aws" and "moto" fixtures; exits 77 (skipped) when moto_server is not installed.
"""
import base64
import http.client
import json
import os
import sys
import time
import unittest
import urllib.parse
import uuid
import xml.etree.ElementTree as ElementTree

from botocore.auth import SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

SERVICES = os.environ.get("DIVERO_SERVICES_DIR", "")
SKIPPED = 77
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "divero"))
from localdivero import service  # noqa: E402
from peerclient import GIVEN_KEY  # noqa: E402


def port_of(name):
    with open(os.path.join(SERVICES, name, "ports.json"), encoding="utf-8") as f:
        return json.load(f)["port"]


def call(port, method, path, body=b"", headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        answer = connection.getresponse()
        return answer.status, {k.lower(): v for k, v in answer.getheaders()}, answer.read()
    finally:
        connection.close()


def signed(port, signing_name, body, headers):
    """The headers signed by a key the local peer was given; moto reads the region from the scope."""
    request = AWSRequest(method="POST", url=f"http://127.0.0.1:{port}/", data=body, headers=headers)
    SigV4Auth(Credentials(*GIVEN_KEY[:2]), signing_name, "us-east-1").add_auth(request)
    return dict(request.headers.items())


def sts(port, form):
    body = urllib.parse.urlencode(form).encode()
    status, _, answer = call(port, "POST", "/", body, signed(port, "sts", body, {
        "Content-Type": "application/x-www-form-urlencoded; charset=utf-8"}))
    return status, ElementTree.fromstring(answer)


def xml_text(document, name):
    found = [e.text for e in document.iter() if e.tag.rsplit("}", 1)[-1] == name]
    return found[0] if found else None


def sts_facts(port, form):
    """Status, error code and message, whether each key is there, and the session's minutes."""
    status, document = sts(port, form)
    expiration = xml_text(document, "Expiration")
    minutes = None
    if expiration:
        ends = time.mktime(time.strptime(expiration[:19], "%Y-%m-%dT%H:%M:%S")) - time.timezone
        minutes = round((ends - time.time()) / 60)
    return (status, xml_text(document, "Code"), xml_text(document, "Message"), minutes,
            [bool(xml_text(document, k)) for k in ("AccessKeyId", "SecretAccessKey", "SessionToken")])


def glue(port, operation, request):
    """Status, error type and the answer without its creation times."""
    body = json.dumps(request).encode()
    status, headers, body = call(port, "POST", "/", body, signed(port, "glue", body, {
        "Content-Type": "application/x-amz-json-1.1", "X-Amz-Target": "AWSGlue." + operation}))
    answer = json.loads(body or b"{}")
    for entry in answer.get("DatabaseList", []) + answer.get("TableList", []) + [
            answer.get("Database", {}), answer.get("Table", {})]:
        entry.pop("CreateTime", None)
    return status, headers.get("x-amzn-errortype"), answer


def database_names(port):
    """Every database, following the paging tokens (moto gives the whole list at once)."""
    names, request = [], {}
    while True:
        answer = glue(port, "GetDatabases", request)[2]
        names += [d["Name"] for d in answer["DatabaseList"]]
        if not answer.get("NextToken"):
            return names
        request = {"NextToken": answer["NextToken"]}


def saml_assertion(session_name, seconds):
    attributes = {"Role": "arn:aws:iam::123456789012:role/SamlRole,arn:aws:iam::123456789012:saml-provider/P",
                  "RoleSessionName": session_name, "SessionDuration": str(seconds)}
    statement = "".join(
        f'<saml:Attribute Name="https://aws.amazon.com/SAML/Attributes/{name}">'
        f"<saml:AttributeValue>{value}</saml:AttributeValue></saml:Attribute>"
        for name, value in attributes.items())
    xml = ('<samlp:Response xmlns:samlp="urn:oasis:names:tc:SAML:2.0:protocol" '
           'xmlns:saml="urn:oasis:names:tc:SAML:2.0:assertion"><saml:Assertion>'
           f"<saml:AttributeStatement>{statement}</saml:AttributeStatement></saml:Assertion></samlp:Response>")
    return base64.b64encode(xml.encode()).decode()


class AgreementTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.peers = {"aws": port_of("aws"), "moto": port_of("moto")}

    def assertAgree(self, facts):
        answers = {name: facts(port) for name, port in self.peers.items()}
        self.assertEqual(answers["moto"], answers["aws"])

    def test_sts(self):
        role = "arn:aws:iam::123456789012:role/reader"
        cases = {
            "assume role": {"Action": "AssumeRole", "RoleArn": role, "RoleSessionName": "s1"},
            "assume role for the shortest session": {"Action": "AssumeRole", "RoleArn": role,
                                                     "RoleSessionName": "s2", "DurationSeconds": "900"},
            "session name too long": {"Action": "AssumeRole", "RoleArn": role, "RoleSessionName": "s" * 65},
            "SAML": {"Action": "AssumeRoleWithSAML", "RoleArn": role,
                     "PrincipalArn": "arn:aws:iam::123456789012:saml-provider/P",
                     "SAMLAssertion": saml_assertion("saml-user", 900)},
        }
        for name, form in cases.items():
            with self.subTest(name):
                self.assertAgree(lambda port: sts_facts(port, dict(form, Version="2011-06-15")))

    def test_requests_off_the_root_are_not_found(self):
        for signing_name in ("sts", "glue"):
            with self.subTest(signing_name):
                self.assertAgree(lambda port: call(port, "POST", "/no-such-service/", b"Action=AssumeRole", signed(
                    port, signing_name, b"Action=AssumeRole", {"X-Amz-Target": "AWSGlue.GetDatabases"}))[0])

    def test_glue(self):
        name = "agree" + uuid.uuid4().hex[:10]
        table = {"Name": "events", "StorageDescriptor": {"Columns": [{"Name": "id", "Type": "bigint",
                                                                     "Comment": "row id"}]},
                 "PartitionKeys": [{"Name": "day", "Type": "date", "Comment": "partition day"}]}
        steps = [
            ("CreateDatabase", {"DatabaseInput": {"Name": name, "Description": "first"}}),
            ("CreateDatabase", {"DatabaseInput": {"Name": name}}),
            ("CreateTable", {"DatabaseName": name, "TableInput": table}),
            ("CreateTable", {"DatabaseName": name, "TableInput": {"Name": "t0"}}),
            ("CreateTable", {"DatabaseName": name + "_missing", "TableInput": {"Name": "t0"}}),
            ("GetDatabase", {"Name": name}),
            ("GetDatabase", {"Name": name + "_missing"}),
            ("GetTables", {"DatabaseName": name}),
            ("GetTables", {"DatabaseName": name + "_missing"}),
            ("GetTable", {"DatabaseName": name, "Name": "events"}),
            ("GetTable", {"DatabaseName": name, "Name": "nosuch"}),
            ("GetTable", {"DatabaseName": name + "_missing", "Name": "events"}),
        ]
        for operation, request in steps:
            with self.subTest(operation=operation, request=request):
                self.assertAgree(lambda port: glue(port, operation, request))
        self.assertAgree(lambda port: [n for n in database_names(port) if n == name])

    def test_instance_metadata(self):
        def facts(port):
            token = call(port, "PUT", "/latest/api/token", headers={"X-aws-ec2-metadata-token-ttl-seconds": "60"})
            path = "/latest/meta-data/iam/security-credentials/"
            roles = call(port, "GET", path)
            document = json.loads(call(port, "GET", path + roles[2].decode())[2])
            ends = time.mktime(time.strptime(document.pop("Expiration"), "%Y-%m-%dT%H:%M:%SZ")) - time.timezone
            return token[0], token[2], roles[0], roles[2], document, round((ends - time.time()) / 3600)

        self.assertAgree(facts)

    def test_the_divero_service_finds_the_keys_sts_handed_out(self):
        def facts(port):
            _, document = sts(port, {"Action": "AssumeRole", "RoleArn": "arn:aws:iam::123456789012:role/reader",
                                     "RoleSessionName": "lookup", "Version": "2011-06-15"})
            divero = service.Service(None, None, None, None, {}, {}, aws_port=port)
            key = divero._lookup_secret(xml_text(document, "AccessKeyId"))
            return key is not None and (key.secret, key.session_token) == (
                xml_text(document, "SecretAccessKey"), xml_text(document, "SessionToken"))

        self.assertAgree(facts)
        self.assertTrue(facts(self.peers["aws"]))


if __name__ == "__main__":
    if not os.path.exists(os.path.join(SERVICES, "moto", "ports.json")):
        print("moto_server is not running (not installed?): nothing to compare the local AWS peer with")
        sys.exit(SKIPPED)
    unittest.main()

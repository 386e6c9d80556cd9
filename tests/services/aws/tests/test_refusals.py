"""The local AWS peer refuses what STS, Glue and the instance metadata service refuse, in their
error forms, and answers every request it cannot serve instead of dropping the connection.

Needs the "aws" fixture; the IMDSv2-only mode runs on a peer of its own.
"""
import json
import unittest
import uuid

from peerclient import GIVEN_KEY, ROLE, Peer, PrivatePeer, fixture_port

SAML_ASSERTION_NAMESPACES = ('xmlns:samlp="urn:oasis:names:tc:SAML:2.0:protocol" '
                             'xmlns:saml="urn:oasis:names:tc:SAML:2.0:assertion"')
TOKEN_PATH = "/latest/api/token"
ROLES_PATH = "/latest/meta-data/iam/security-credentials/"
TTL = "X-aws-ec2-metadata-token-ttl-seconds"


def saml_assertion(seconds=3600):
    import base64
    attributes = {"Role": ROLE + ",arn:aws:iam::123456789012:saml-provider/Local",
                  "RoleSessionName": "saml-user", "SessionDuration": str(seconds)}
    statement = "".join(f'<saml:Attribute Name="https://aws.amazon.com/SAML/Attributes/{name}">'
                        f"<saml:AttributeValue>{value}</saml:AttributeValue></saml:Attribute>"
                        for name, value in attributes.items())
    xml = (f"<samlp:Response {SAML_ASSERTION_NAMESPACES}><saml:Assertion><saml:AttributeStatement>"
           f"{statement}</saml:AttributeStatement></saml:Assertion></samlp:Response>")
    return base64.b64encode(xml.encode()).decode()


def assume_role(**members):
    return dict({"Action": "AssumeRole", "RoleArn": ROLE, "RoleSessionName": "refusals"}, **members)


def with_saml(**members):
    return dict({"Action": "AssumeRoleWithSAML", "RoleArn": ROLE,
                 "PrincipalArn": "arn:aws:iam::123456789012:saml-provider/Local",
                 "SAMLAssertion": saml_assertion()}, **members)


def without(form, name):
    return {k: v for k, v in form.items() if k != name}


def changed_body(headers, body):
    return headers, body.replace(b"refusals", b"refusalz")


class PeerTest(unittest.TestCase):
    def setUp(self):
        self.peer = Peer(fixture_port())

    def tearDown(self):
        self.peer.close()


class StsRefusalTest(PeerTest):
    def assertStsAnswer(self, answer, status, code):
        self.assertEqual(status, answer.status, answer.body)
        if code is None:
            self.assertTrue(answer.xml_text("AccessKeyId"), answer.body)
            return
        self.assertEqual("text/xml", answer.headers.get("content-type"))
        self.assertIn(b"<ErrorResponse", answer.body)
        self.assertEqual(code, answer.xml_text("Code"))
        self.assertEqual("Sender", answer.xml_text("Type"))
        self.assertTrue(answer.xml_text("Message"))

    def test_parameters(self):
        cases = [
            ("assume role", assume_role(), 200, None),
            ("no role", without(assume_role(), "RoleArn"), 400, "ValidationError"),
            ("no session name", without(assume_role(), "RoleSessionName"), 400, "ValidationError"),
            ("empty session name", assume_role(RoleSessionName=""), 400, "ValidationError"),
            ("session name of one character", assume_role(RoleSessionName="s"), 400, "ValidationError"),
            ("session name with a space", assume_role(RoleSessionName="a b"), 400, "ValidationError"),
            ("session name too long", assume_role(RoleSessionName="s" * 65), 400, "ValidationError"),
            ("a minute", assume_role(DurationSeconds="60"), 400, "ValidationError"),
            ("just under the least", assume_role(DurationSeconds="899"), 400, "ValidationError"),
            ("the least", assume_role(DurationSeconds="900"), 200, None),
            ("the most", assume_role(DurationSeconds="43200"), 200, None),
            ("just over the most", assume_role(DurationSeconds="43201"), 400, "ValidationError"),
            ("duration not a number", assume_role(DurationSeconds="abc"), 400, "ValidationError"),
            ("duration empty", assume_role(DurationSeconds=""), 400, "ValidationError"),
            ("duration with a fraction", assume_role(DurationSeconds="900.5"), 400, "ValidationError"),
            ("duration huge", assume_role(DurationSeconds="9" * 40), 400, "ValidationError"),
            ("SAML", with_saml(), 200, None),
            ("SAML for a minute", with_saml(DurationSeconds="60"), 400, "ValidationError"),
            ("SAML at the least", with_saml(DurationSeconds="900"), 200, None),
            ("SAML at the most", with_saml(DurationSeconds="43200"), 200, None),
            ("SAML over the most", with_saml(DurationSeconds="43201"), 400, "ValidationError"),
            ("SAML duration not a number", with_saml(DurationSeconds="abc"), 400, "ValidationError"),
            ("SAML without a role", without(with_saml(), "RoleArn"), 400, "ValidationError"),
            ("SAML without a principal", without(with_saml(), "PrincipalArn"), 400, "ValidationError"),
            ("SAML without an assertion", without(with_saml(), "SAMLAssertion"), 400, "ValidationError"),
            ("unknown action", {"Action": "AssumeNothing"}, 400, "InvalidAction"),
        ]
        for name, form, status, code in cases:
            with self.subTest(name):
                signed = form["Action"] != "AssumeRoleWithSAML"
                self.assertStsAnswer(self.peer.sts(form, signed=signed), status, code)

    def test_the_asked_duration_is_the_session_length(self):
        import datetime
        for form in (assume_role(DurationSeconds="900"), with_saml(DurationSeconds="900")):
            with self.subTest(form["Action"]):
                answer = self.peer.sts(form, signed=form["Action"] == "AssumeRole")
                self.assertEqual(200, answer.status, answer.body)
                ends = datetime.datetime.strptime(answer.xml_text("Expiration")[:19], "%Y-%m-%dT%H:%M:%S")
                left = ends.replace(tzinfo=datetime.timezone.utc) - datetime.datetime.now(datetime.timezone.utc)
                self.assertAlmostEqual(900, left.total_seconds(), delta=60)

    def test_signatures(self):
        cases = [
            ("unsigned", {"signed": False}, 403, "MissingAuthenticationToken"),
            ("unknown key", {"key": ("AKIDNOBODYKNOWS", "secret", None)}, 403, "InvalidClientTokenId"),
            ("wrong secret", {"key": (GIVEN_KEY[0], "not-the-secret", None)}, 403, "SignatureDoesNotMatch"),
            ("body changed after signing", {"after_signing": changed_body}, 403, "SignatureDoesNotMatch"),
            ("session token of a long-term key", {"key": GIVEN_KEY[:2] + ("a-token",)}, 403,
             "InvalidClientTokenId"),
            ("given key", {}, 200, None),
        ]
        for name, options, status, code in cases:
            with self.subTest(name):
                self.assertStsAnswer(self.peer.sts(assume_role(), **options), status, code)

    def test_keys_it_issued_sign_requests(self):
        issued = self.peer.sts(assume_role())
        key = tuple(issued.xml_text(name) for name in ("AccessKeyId", "SecretAccessKey", "SessionToken"))
        self.assertStsAnswer(self.peer.sts(assume_role(), key=key), 200, None)
        self.assertStsAnswer(self.peer.sts(assume_role(), key=key[:2] + ("another-token",)), 403,
                             "InvalidClientTokenId")
        self.assertStsAnswer(self.peer.sts(assume_role(), key=key[:1] + ("another-secret",) + key[2:]), 403,
                             "SignatureDoesNotMatch")

    def test_sign_in_with_an_identity_provider_token_needs_no_signature(self):
        self.assertStsAnswer(self.peer.sts(with_saml(), signed=False), 200, None)
        self.assertStsAnswer(self.peer.sts({"Action": "AssumeRoleWithWebIdentity"}, signed=False), 400,
                             "InvalidAction")

    def test_a_refusal_keeps_the_connection(self):
        for form in (assume_role(DurationSeconds="abc"), assume_role(DurationSeconds="1e3"), assume_role()):
            answer = self.peer.sts(form)
            self.assertIn(answer.status, (200, 400))
        self.assertEqual(200, answer.status)

    def test_a_malformed_length_is_answered(self):
        answer = self.peer.send("POST", "/", b"", {"Content-Length": "abc"}, None,
                                after_signing=lambda headers, body: (headers, None))
        self.assertEqual(400, answer.status)
        self.assertEqual("BadRequest", answer.xml_text("Code"))


class GlueRefusalTest(PeerTest):
    def assertGlueError(self, answer, status, code):
        self.assertEqual(status, answer.status, answer.body)
        self.assertEqual(code, answer.json()["__type"])
        self.assertEqual(code, answer.headers.get("x-amzn-errortype"))
        self.assertTrue(answer.json()["message"])

    def test_signatures(self):
        cases = [
            ("unsigned", {"signed": False}, "MissingAuthenticationTokenException"),
            ("unknown key", {"key": ("AKIDNOBODYKNOWS", "secret", None)}, "UnrecognizedClientException"),
            ("wrong secret", {"key": (GIVEN_KEY[0], "not-the-secret", None)}, "InvalidSignatureException"),
            ("body changed after signing",
             {"after_signing": lambda headers, body: (headers, body.replace(b"{}", b"[]"))},
             "InvalidSignatureException"),
        ]
        for operation in ("GetDatabases", "CreateDatabase", "NoSuchOperation"):
            for name, options, code in cases:
                with self.subTest(operation=operation, case=name):
                    self.assertGlueError(self.peer.glue(operation, {}, **options), 400, code)

    def test_requests(self):
        database = "refusals_" + uuid.uuid4().hex[:10]
        self.assertEqual(200, self.peer.glue("CreateDatabase", {"DatabaseInput": {"Name": database}}).status)
        cases = [
            ("no database input", "CreateDatabase", {}, "ValidationException"),
            ("database input without a name", "CreateDatabase", {"DatabaseInput": {}}, "ValidationException"),
            ("database input not an object", "CreateDatabase", {"DatabaseInput": "x"}, "SerializationException"),
            ("table without a database", "CreateTable", {"TableInput": {"Name": "t"}}, "ValidationException"),
            ("tables without a database", "GetTables", {}, "ValidationException"),
            ("database without a name", "GetDatabase", {}, "ValidationException"),
            ("name not a string", "GetDatabase", {"Name": 5}, "SerializationException"),
            ("table without a name", "GetTable", {"DatabaseName": database}, "ValidationException"),
            ("page size not a number", "GetDatabases", {"MaxResults": "abc"}, "SerializationException"),
            ("page size a fraction", "GetDatabases", {"MaxResults": 1.5}, "SerializationException"),
            ("page size true", "GetTables", {"DatabaseName": database, "MaxResults": True},
             "SerializationException"),
            ("page size 0", "GetDatabases", {"MaxResults": 0}, "ValidationException"),
            ("page size 101", "GetTables", {"DatabaseName": database, "MaxResults": 101}, "ValidationException"),
            ("page size 1000", "GetDatabases", {"MaxResults": 1000}, "ValidationException"),
            ("token of nothing", "GetDatabases", {"NextToken": "not-a-token"}, "InvalidInputException"),
            ("unknown operation", "NoSuchOperation", {}, "UnknownOperationException"),
        ]
        for name, operation, request, code in cases:
            with self.subTest(name):
                self.assertGlueError(self.peer.glue(operation, request), 400, code)
        for name, body in (("not JSON", b"{"), ("not an object", b"[1]")):
            with self.subTest(name):
                self.assertGlueError(self.peer.glue("GetDatabases", None, body=body), 400, "SerializationException")

    def test_the_local_divero_service_key_is_known(self):
        import sys
        import os
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "divero"))
        from localdivero import keys
        answer = self.peer.glue("GetDatabases", {}, key=(keys.ACCESS_KEY_ID, keys.SECRET_ACCESS_KEY, None))
        self.assertEqual(200, answer.status, answer.body)


class InstanceMetadataTest(unittest.TestCase):
    def check(self, peer, cases):
        for name, method, path, headers, status in cases:
            with self.subTest(name):
                self.assertEqual(status, peer.send(method, path, headers=headers).status)

    def test_token_requests(self):
        peer = Peer(fixture_port())
        self.addCleanup(peer.close)
        self.check(peer, [
            ("no TTL", "PUT", TOKEN_PATH, {}, 400),
            ("TTL 0", "PUT", TOKEN_PATH, {TTL: "0"}, 400),
            ("TTL over six hours", "PUT", TOKEN_PATH, {TTL: "21601"}, 400),
            ("TTL not a number", "PUT", TOKEN_PATH, {TTL: "abc"}, 400),
            ("TTL of six hours", "PUT", TOKEN_PATH, {TTL: "21600"}, 200),
            ("TTL of a second", "PUT", TOKEN_PATH, {TTL: "1"}, 200),
        ])

    def test_reads(self):
        for mode, without_token in (((), 200), (("--imds-v2-required",), 401)):
            private = PrivatePeer(*mode)
            self.addCleanup(private.stop)
            peer = Peer(private.port)
            self.addCleanup(peer.close)
            token = peer.send("PUT", TOKEN_PATH, headers={TTL: "60"}).body.decode()
            with self.subTest(mode=mode):
                self.check(peer, [
                    ("roles with the token", "GET", ROLES_PATH, {"X-aws-ec2-metadata-token": token}, 200),
                    ("keys with the token", "GET", ROLES_PATH + "default-role",
                     {"X-aws-ec2-metadata-token": token}, 200),
                    ("roles without the token", "GET", ROLES_PATH, {}, without_token),
                    ("keys without the token", "GET", ROLES_PATH + "default-role", {}, without_token),
                    ("keys with a token never issued", "GET", ROLES_PATH + "default-role",
                     {"X-aws-ec2-metadata-token": "forged"}, 401),
                ])

    def test_the_instance_role_keys_sign_requests(self):
        peer = Peer(fixture_port())
        self.addCleanup(peer.close)
        token = peer.send("PUT", TOKEN_PATH, headers={TTL: "60"}).body.decode()
        keys = json.loads(peer.send("GET", ROLES_PATH + "default-role",
                                    headers={"X-aws-ec2-metadata-token": token}).body)
        answer = peer.glue("GetDatabases", {}, key=(keys["AccessKeyId"], keys["SecretAccessKey"], keys["Token"]))
        self.assertEqual(200, answer.status, answer.body)


if __name__ == "__main__":
    unittest.main()

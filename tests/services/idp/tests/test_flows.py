#!/usr/bin/env python3
"""The local identity provider's own tests: the three login flows, refusals, the request log, and
that the local STS takes its assertions."""
import base64
import http.cookiejar
import json
import os
import re
import ssl
import unittest
import urllib.error
import urllib.parse
import urllib.request

SERVICES = os.environ.get("DIVERO_SERVICES_DIR", "")


def _ports(name):
    with open(os.path.join(SERVICES, name, "ports.json"), encoding="utf-8") as f:
        return json.load(f)


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


class IdpTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.ports = _ports("idp")
        cls.base = f"https://127.0.0.1:{cls.ports['port']}"
        cls.context = ssl.create_default_context(cafile=cls.ports["ca_file"])

    def opener(self, follow=True):
        handlers = [urllib.request.HTTPSHandler(context=self.context),
                    urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar())]
        if not follow:
            handlers.append(NoRedirect())
        return urllib.request.build_opener(*handlers)

    def call(self, opener, path, data=None, headers=None):
        request = urllib.request.Request(self.base + path, data=data, headers=headers or {})
        try:
            with opener.open(request, timeout=10) as response:
                return response.status, response.read().decode()
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode()

    @staticmethod
    def assertion(page):
        found = re.search(r'SAMLResponse.+?value="([^"]+)"', page)
        return found.group(1) if found else None

    def log(self):
        with open(self.ports["request_log"], encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def adfs_form(self, user, password):
        return urllib.parse.urlencode({"UserName": user, "Password": password,
                                       "AuthMethod": "FormsAuthentication"}).encode()

    def test_adfs_signs_in_through_a_redirect_and_needs_its_cookie(self):
        opener = self.opener()
        status, page = self.call(opener, "/adfs/ls/IdpInitiatedSignOn.aspx?loginToRp=urn:zazire:webservices")
        self.assertEqual(200, status)
        self.assertIn('action="/adfs/ls/?SAMLRequest=x&amp;RelayState=y"', page)
        status, page = self.call(opener, "/adfs/ls/?SAMLRequest=x&RelayState=y",
                                 self.adfs_form("alice", "alice-Secret-1"))
        self.assertEqual(200, status)
        xml = base64.b64decode(self.assertion(page)).decode()
        self.assertIn("role/DiveroReader", xml)
        self.assertIn("RoleSessionName", xml)
        status, _ = self.call(self.opener(follow=False), "/adfs/ls/?SAMLRequest=x&RelayState=y",
                              self.adfs_form("alice", "alice-Secret-1"))
        self.assertEqual(200, status, "without the cookie the form comes back")
        status, page = self.call(opener, "/adfs/ls/?SAMLRequest=x&RelayState=y",
                                 self.adfs_form("alice", "wrong"))
        self.assertEqual((200, None), (status, self.assertion(page)))

    def test_adfs_answers_302_to_a_good_login(self):
        opener = self.opener(follow=False)
        self.call(opener, "/adfs/ls/IdpInitiatedSignOn.aspx?loginToRp=urn:zazire:webservices")
        status, _ = self.call(opener, "/adfs/ls/?SAMLRequest=x&RelayState=y",
                              self.adfs_form("alice", "alice-Secret-1"))
        self.assertEqual(302, status)

    def test_okta_session_token_opens_the_app_page_once(self):
        opener = self.opener()
        body = json.dumps({"username": "bob", "password": "bob-Secret-2"}).encode()
        status, text = self.call(opener, "/api/v1/authn", body, {"Content-Type": "application/json"})
        self.assertEqual(200, status)
        token = json.loads(text)["sessionToken"]
        status, page = self.call(opener, f"/home/zazire_aws/0oa1divero?onetimetoken={token}")
        self.assertEqual(200, status)
        escaped = self.assertion(page)
        self.assertIn("&#x2b;", escaped)
        self.assertTrue(escaped.endswith("&#x3d;"))
        xml = base64.b64decode(escaped.replace("&#x2b;", "+").replace("&#x3d;", "=")).decode()
        self.assertIn("DbGroups", xml)
        status, page = self.call(opener, f"/home/zazire_aws/0oa1divero?onetimetoken={token}")
        self.assertEqual((200, None), (status, self.assertion(page)))
        status, _ = self.call(opener, f"/home/zazire_aws/nosuchapp?onetimetoken={token}")
        self.assertEqual(404, status)

    def test_okta_refusals(self):
        opener = self.opener()
        cases = [({"username": "bob", "password": "nope"}, 401, None),
                 ({"username": "mfa", "password": "mfa-Secret-4"}, 200, "MFA_REQUIRED"),
                 ({"username": "lowercase", "password": "lower-Secret-5"}, 200, "success"),
                 ({"username": "broken", "password": "broken-Secret-6"}, 500, None)]
        for request, expected_status, expected_state in cases:
            with self.subTest(user=request["username"]):
                status, text = self.call(opener, "/api/v1/authn", json.dumps(request).encode(),
                                         {"Content-Type": "application/json"})
                self.assertEqual(expected_status, status)
                if expected_state:
                    self.assertEqual(expected_state, json.loads(text)["status"])

    def test_ping_posts_back_to_the_start_address(self):
        opener = self.opener()
        start = "/idp/startSSO.ping?PartnerSpId=urn%3Azazire%3Awebservices"
        status, page = self.call(opener, start)
        self.assertEqual(200, status)
        self.assertIn('name="login.pass"', page)
        form = urllib.parse.urlencode({"login.user": "alice", "login.email": "alice",
                                       "login.pass": "alice-Secret-1",
                                       "pf.adapterId": "DiveroForm"}).encode()
        status, page = self.call(opener, start, form)
        self.assertEqual(200, status)
        self.assertIsNotNone(self.assertion(page))
        self.assertEqual(404, self.call(opener, "/idp/resumeLogin.ping", form)[0])

    def test_requests_are_logged_with_their_bodies(self):
        marker = "logcheck-" + os.urandom(4).hex()
        self.call(self.opener(), "/api/v1/authn", json.dumps({"username": marker, "password": "x"}).encode(),
                  {"Content-Type": "application/json"})
        entries = [e for e in self.log() if marker in e["body"]]
        self.assertEqual(1, len(entries))
        self.assertEqual(("POST", "/api/v1/authn"), (entries[0]["method"], entries[0]["path"]))
        self.assertEqual("application/json", entries[0]["headers"]["content-type"])

    def test_users_added_by_a_test_are_known_at_once(self):
        name = "added-" + os.urandom(4).hex()
        path = os.path.join(self.ports["users_dir"], name + ".json")
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump({"users": {name: {"password": "pw", "roles": []}}}, f)
        os.replace(path + ".tmp", path)
        try:
            status, _ = self.call(self.opener(), "/api/v1/authn",
                                  json.dumps({"username": name, "password": "pw"}).encode(),
                                  {"Content-Type": "application/json"})
            self.assertEqual(200, status)
        finally:
            os.remove(path)

    def test_the_local_sts_takes_the_assertion(self):
        if not os.path.exists(os.path.join(SERVICES, "aws", "ports.json")):
            self.skipTest("the aws fixture is not running")
        opener = self.opener()
        self.call(opener, "/adfs/ls/IdpInitiatedSignOn.aspx?loginToRp=urn:zazire:webservices")
        _, page = self.call(opener, "/adfs/ls/?SAMLRequest=x&RelayState=y",
                            self.adfs_form("shortlived", "short-Secret-3"))
        body = urllib.parse.urlencode({
            "Action": "AssumeRoleWithSAML", "Version": "2011-06-15",
            "RoleArn": "arn:aws:iam::123456789012:role/DiveroReader",
            "PrincipalArn": "arn:aws:iam::123456789012:saml-provider/LocalIdp",
            "SAMLAssertion": self.assertion(page)}).encode()
        sts = f"http://127.0.0.1:{_ports('aws')['port']}/"
        with urllib.request.urlopen(urllib.request.Request(sts, data=body), timeout=10) as response:
            answer = response.read().decode()
        self.assertIn("<AccessKeyId>", answer)
        self.assertIn("shortlived", answer)


if __name__ == "__main__":
    unittest.main()

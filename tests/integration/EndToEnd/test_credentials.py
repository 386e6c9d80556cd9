#!/usr/bin/python3
"""AWS credentials from profiles and identity providers, through isql on a DSN of a temporary odbc.ini.

Every flow gets a DSN of its own (scripts/register-driver.sh) without static keys: the rows come
back only if the driver got working keys from the local STS (the "aws" fixture, through
AWS_ENDPOINT_URL_STS) by a role-chaining profile or a SAML sign-on at the "idp" fixture, whose CA
TrustedCerts bundles with the Divero service's. Refusals are read as isql prints them.

Run with Debian's interpreter; needs the "divero", "aws" and "idp" fixtures.
test_credentials.py [IODBC_CLIENT]
"""
import itertools
import json
import os
import secrets
import subprocess
import tempfile
import time
import unittest

import endtoend

ROLE = "arn:aws:iam::123456789012:role/DiveroReader"
PRINCIPAL = "arn:aws:iam::123456789012:saml-provider/LocalIdp"
QUERY = "SELECT n, label FROM numbers WHERE n = 7"
ROW = "7|row 7"
OKTA_APP = "0oa1divero"
AWS_VARIABLES = ("AWS_ACCESS_KEY_ID", "AWS_SECRET_ACCESS_KEY", "AWS_SESSION_TOKEN", "AWS_PROFILE",
                 "AWS_DEFAULT_PROFILE", "AWS_CONTAINER_CREDENTIALS_RELATIVE_URI",
                 "AWS_CONTAINER_CREDENTIALS_FULL_URI", "AWS_EC2_METADATA_SERVICE_ENDPOINT")


def ports(fixture):
    with open(os.path.join(os.environ["DIVERO_SERVICES_DIR"], fixture, "ports.json"), encoding="utf-8") as f:
        return json.load(f)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class IdpUser:
    """A user of the identity provider that no other test signs in with; removed by close()."""
    _numbers = itertools.count(1)
    _tag = secrets.token_hex(4)

    def __init__(self, roles=(f"{ROLE},{PRINCIPAL}",), session_seconds=3600):
        # The process id alone repeats within a run of the suite on a busy machine.
        self.name = f"e2e{os.getpid()}x{IdpUser._tag}x{next(IdpUser._numbers)}"
        self.password = f"Pw-{self.name}-secret"
        idp = ports("idp")
        self._log = idp["request_log"]
        self._file = os.path.join(idp["users_dir"], f"{self.name}.json")
        user = {"password": self.password, "roles": list(roles), "session_name": self.name,
                "session_duration": session_seconds}
        with open(self._file + ".tmp", "w", encoding="utf-8") as f:
            json.dump({"users": {self.name: user}}, f)
        os.rename(self._file + ".tmp", self._file)

    def sign_ins(self, path):
        """The requests to path whose body names this user."""
        with open(self._log, encoding="utf-8") as f:
            entries = [json.loads(line) for line in f if line.strip()]
        return [e for e in entries if e["path"] == path and self.name in e.get("body", "")]

    def close(self):
        os.remove(self._file)


class CredentialsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._folder = tempfile.TemporaryDirectory(prefix="divero-e2e-credentials-")
        cls.folder = cls._folder.name
        cls.idp = ports("idp")
        cls.sts = f"http://127.0.0.1:{ports('aws')['port']}"
        # The identity provider's CA and the Divero service's, as one TrustedCerts.
        cls.trusted = os.path.join(cls.folder, "trusted.pem")
        with open(cls.trusted, "w", encoding="utf-8") as f:
            f.write(read(endtoend.service()["ca_file"]) + read(cls.idp["ca_file"]))

    @classmethod
    def tearDownClass(cls):
        cls._folder.cleanup()

    def user(self, **arguments):
        user = IdpUser(**arguments)
        self.addCleanup(user.close)
        return user

    def okta_keys(self, user, password=None):
        return {"AuthenticationType": "Okta", "UID": user.name, "PWD": password or user.password,
                "idp_host": f"127.0.0.1:{self.idp['port']}", "app_id": OKTA_APP}

    def adfs_keys(self, user, password=None):
        return {"AuthenticationType": "ADFS", "UID": user.name, "PWD": password or user.password,
                "idp_host": "127.0.0.1", "idp_port": str(self.idp["port"])}

    def registered(self, keys, config="", credentials="", log_level="DEBUG", sts=None):
        """A DSN of the given keys (no static keys) and the environment that reaches it, with config and
        credentials as the AWS config and credentials files and sts (else the fixture's) as the STS
        endpoint; the registration keeps the driver's logs."""
        keys = dict({"UID": None, "PWD": None, "TrustedCerts": self.trusted}, **keys)
        registration = endtoend.Registration(log_level=log_level, **keys)
        self.addCleanup(registration.close)
        env = registration.environment()
        for name in AWS_VARIABLES:
            env.pop(name, None)
        env["AWS_ENDPOINT_URL_STS"] = sts or self.sts
        for variable, name, text in (("AWS_CONFIG_FILE", "aws-config", config),
                                     ("AWS_SHARED_CREDENTIALS_FILE", "aws-credentials", credentials)):
            env[variable] = os.path.join(registration.folder, name)
            with open(env[variable], "w", encoding="utf-8") as f:
                f.write(text)
        return registration, env

    def isql(self, keys, config="", credentials="", stdin=QUERY, program="isql", log_level="DEBUG", sts=None):
        """isql (or iusql) on a DSN of its own (see registered); its run and the registration."""
        registration, env = self.registered(keys, config, credentials, log_level, sts)
        run = subprocess.run([program, "-v", "-b", "-d|", endtoend.DSN], input=stdin + "\n", capture_output=True,
                             text=True, timeout=120, env=env)
        return run, registration

    def assert_rows(self, run, rows=(ROW,)):
        for row in rows:
            self.assertIn(row, run.stdout.splitlines(), run.stdout + run.stderr)

    def assert_refused(self, run, state, message):
        output = run.stdout + run.stderr
        self.assertIn("Could not SQLConnect", output)
        self.assertIn(f"[{state}]", output)
        self.assertIn(message, output)
        self.assertNotIn(ROW, output)


class ProfileTest(CredentialsTest):
    SOURCE = "[profile B]\naws_access_key_id=AKIDPROFILEB\naws_secret_access_key=profile-b-secret\n"

    def test_role_chaining_profile_queries_on_keys_from_assume_role(self):
        # B's keys are unknown to the service: only the role's keys that STS hands out sign.
        config = f"[profile A]\nrole_arn={ROLE}\nsource_profile=B\n" + self.SOURCE
        run, _ = self.isql({"AuthenticationType": "IAM Profile", "AwsProfile": "A"}, config)
        self.assert_rows(run)

    def test_a_credentials_file_profile_hides_the_config_profile_of_its_name(self):
        # The config file's A would fail (its source profile does not exist); the credentials file's A,
        # with the service's own keys, is the one read, whole.
        service = endtoend.service()
        config = f"[profile A]\nrole_arn={ROLE}\nsource_profile=nowhere\n"
        credentials = (f"[A]\naws_access_key_id={service['access_key_id']}\n"
                       f"aws_secret_access_key={service['secret_access_key']}\n")
        keys = {"AuthenticationType": "IAM Profile", "AwsProfile": "A"}
        run, _ = self.isql(keys, config, credentials)
        self.assert_rows(run)
        refused, _ = self.isql(keys, config)
        self.assert_refused(refused, "08S01", "No AWS profile found: nowhere")

    def test_chain_failures_are_connection_errors(self):
        loop = f"[profile A]\nrole_arn={ROLE}\nsource_profile=B\n[profile B]\nrole_arn={ROLE}\nsource_profile=A\n"
        chain = "".join(f"[profile p{i}]\nrole_arn={ROLE}\nsource_profile=p{i + 1}\n" for i in range(101))
        chain += "[profile p101]\naws_access_key_id=AK\naws_secret_access_key=SK\n"
        cases = [
            ("a loop", loop, "A", "Chained profiles loop, please update profile settings."),
            ("102 profiles", chain, "p0", "Maximum chained profiles reached, please update profile settings."),
            ("an unknown profile", self.SOURCE, "nope", "No AWS profile found: nope"),
        ]
        for name, config, profile, message in cases:
            with self.subTest(name):
                run, _ = self.isql({"AuthenticationType": "IAM Profile", "AwsProfile": profile}, config)
                self.assert_refused(run, "08S01", message)

    def test_an_unreachable_sts_fails_the_connect_at_once(self):
        # The STS client's connect timeout (1 s) bounds its retries on a refused endpoint. A connect
        # refused before any request (an unknown profile) is timed first: what starting the client
        # and loading the driver cost on this machine at this moment is not the driver's wait.
        port = endtoend.closed_port()
        config = f"[profile A]\nrole_arn={ROLE}\nsource_profile=B\n" + self.SOURCE
        start = time.monotonic()
        self.isql({"AuthenticationType": "IAM Profile", "AwsProfile": "nope"}, config)
        baseline = time.monotonic() - start
        start = time.monotonic()
        run, _ = self.isql({"AuthenticationType": "IAM Profile", "AwsProfile": "A"}, config,
                           sts=f"http://127.0.0.1:{port}")
        self.assertLess(time.monotonic() - start, baseline + 1 + endtoend.CONNECT_MARGIN)
        self.assert_refused(run, "08S01", f"Unable to connect to endpoint 127.0.0.1:{port}")

    def test_ping_federate_profile_queries(self):
        user = self.user()
        config = (f"[profile sso]\nplugin_name=Ping\nidp_host=127.0.0.1\nidp_port={self.idp['port']}\n"
                  f"user={user.name}\npassword={user.password}\n")
        run, _ = self.isql({"AuthenticationType": "IAM Profile", "AwsProfile": "sso"}, config)
        self.assert_rows(run)
        self.assertEqual(1, len(user.sign_ins("/idp/startSSO.ping")))

    def test_plugin_profiles_that_cannot_sign_in(self):
        cases = [
            ("the external plug-in", "plugin_name=Custom\n",
             "Failed to retrieve SAML assertion. Please verify the connection settings."),
            ("AD FS without a password", f"plugin_name=ADFS\nidp_host=127.0.0.1\nidp_port={self.idp['port']}\n"
                                         "user=someone\n",
             "ADFS Integrated Authentication is only supported on Windows. Please use Form Based ADFS "
             "Authentication."),
        ]
        for name, profile, message in cases:
            with self.subTest(name):
                run, _ = self.isql({"AuthenticationType": "IAM Profile", "AwsProfile": "sso"},
                                   "[profile sso]\n" + profile)
                self.assert_refused(run, "08S01", message)


class IdentityProviderTest(CredentialsTest):
    def test_okta_signs_in_once_for_two_queries(self):
        user = self.user()
        run, _ = self.isql(self.okta_keys(user), stdin=f"{QUERY}\nSELECT n, label FROM numbers WHERE n = 8")
        self.assert_rows(run, (ROW, "8|row 8"))
        self.assertEqual(1, len(user.sign_ins("/api/v1/authn")))

    def test_an_expired_session_signs_in_again_at_the_next_query(self):
        # The local STS gives the credentials the assertion's 5 s session.
        user = self.user(session_seconds=5)
        _, env = self.registered(self.adfs_keys(user))
        isql = subprocess.Popen(["isql", "-v", "-b", "-d|", endtoend.DSN], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        try:
            isql.stdin.write(QUERY + "\n")
            isql.stdin.flush()
            # The session runs from the sign-in, which a loaded machine (or the sanitizers) may delay.
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                try:
                    if user.sign_ins("/adfs/ls/"):
                        break
                except FileNotFoundError:
                    pass
                time.sleep(0.1)
            time.sleep(6)
            output, _ = isql.communicate("SELECT n, label FROM numbers WHERE n = 8\n", timeout=120)
        finally:
            if isql.poll() is None:
                isql.kill()
        self.assertIn(ROW, output.splitlines(), output)
        self.assertIn("8|row 8", output.splitlines(), output)
        self.assertEqual(2, len(user.sign_ins("/adfs/ls/")))

    def test_adfs_signs_in_and_queries(self):
        user = self.user()
        run, _ = self.isql(self.adfs_keys(user))
        self.assert_rows(run)
        self.assertEqual(1, len(user.sign_ins("/adfs/ls/")))

    def test_iusql_signs_in_at_okta_named_in_any_case(self):
        user = self.user()
        run, _ = self.isql(dict(self.okta_keys(user), AuthenticationType="OKTA"), program="iusql")
        self.assert_rows(run)

    def test_sign_in_refusals(self):
        user = self.user()
        cases = [
            ("a wrong Okta password", self.okta_keys(user, "not-the-password"),
             "Connection or authentication failed to the Okta server. Please check the IdP Host, user and "
             "password. Response code: 401"),
            ("a wrong AD FS password", self.adfs_keys(user, "not-the-password"), "SAML assertion not found."),
            ("an ungranted preferred role", dict(self.okta_keys(user), preferred_role=ROLE + "Other"),
             "Preferred role not found in the SAML assertion."),
            ("an untrusted identity provider", dict(self.okta_keys(user), TrustedCerts=endtoend.service()["ca_file"]),
             "Failed to authenticate server: "),
            ("a closed identity provider port", dict(self.adfs_keys(user), idp_port=str(endtoend.closed_port())),
             "Failed to authenticate server: "),
        ]
        for name, keys, message in cases:
            with self.subTest(name):
                run, _ = self.isql(keys)
                self.assert_refused(run, "08S01", message)

    def test_ssl_insecure_passes_an_untrusted_identity_provider(self):
        # The Divero service's CA alone: the identity provider's certificate is not checked.
        user = self.user()
        run, _ = self.isql(dict(self.okta_keys(user), TrustedCerts=endtoend.service()["ca_file"], ssl_insecure="1"))
        self.assert_rows(run)

    def test_no_secret_reaches_the_logs_at_trace(self):
        user = self.user()
        run, registration = self.isql(self.okta_keys(user), log_level="TRACE")
        self.assert_rows(run)
        log = registration.driver_log()
        self.assertIn("Saml Assertion: (", log)
        for secret in (user.password, *self.issued_to(user)):
            self.assertNotIn(secret, log)

    @staticmethod
    def issued_to(user):
        """The session token and cookies the identity provider handed to the user's sign-in."""
        return [token for entry in user.sign_ins("/api/v1/authn") for token in entry.get("issued", [])]


if __name__ == "__main__":
    endtoend.main()

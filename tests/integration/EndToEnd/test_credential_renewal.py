#!/usr/bin/python3
"""Temporary keys renewed in the middle of a query, through isql: the instance role, a role profile and
an Okta sign-in.

The "aws_brief_keys" peer issues keys that live 3 seconds, and the "divero_brief_keys" service refuses
them once expired (ExpiredTokenException). Each query is polled for longer than that, and its blocks
come slowly enough that a block fetch crosses the next expiry: the rows arrive only if the driver
renews its keys inside a poll and inside a fetch, paged and streamed.

Run with Debian's interpreter; needs the "divero_brief_keys", "aws_brief_keys" and "idp" fixtures.
"""
import concurrent.futures
import json
import os
import secrets
import subprocess
import tempfile
import unittest
import urllib.request

import endtoend
from test_credentials import AWS_VARIABLES, PRINCIPAL, IdpUser, ports, read

ROWS = 2500
KEY_SECONDS = 3


def write_atomically(path, text):
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.rename(path + ".tmp", path)


class RenewalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._folder = tempfile.TemporaryDirectory(prefix="divero-e2e-renewal-")
        cls.service = ports("divero_brief_keys")
        cls.aws = f"http://127.0.0.1:{ports('aws_brief_keys')['port']}"
        cls.idp = ports("idp")
        cls.trusted = os.path.join(cls._folder.name, "trusted.pem")
        write_atomically(cls.trusted, read(cls.service["ca_file"]) + read(cls.idp["ca_file"]))

    @classmethod
    def tearDownClass(cls):
        cls._folder.cleanup()

    def script(self, sql, streamed):
        """Polled past the first keys' expiry; three blocks, each answered 1.5 s late, past the next."""
        path = os.path.join(self.service["scripts_dir"], f"renewal-{secrets.token_hex(6)}.json")
        operation = "GetQueryResultsStream" if streamed else "GetQueryResults"
        write_atomically(path, json.dumps({"match": sql, "running_seconds": KEY_SECONDS + 0.5,
                                           "response_delay_seconds": {operation: 1.5}}))
        self.addCleanup(os.remove, path)

    def registration(self, keys, streamed, config=""):
        keys = dict({"EndpointOverride": self.service["endpoint"],
                     "StreamingEndpointOverride": self.service["stream_endpoint"],
                     "AwsRegion": self.service["region"], "TrustedCerts": self.trusted, "UID": None, "PWD": None,
                     "UseResultsetStreaming": "1" if streamed else "0", "RowsToFetchPerBlock": "1000"}, **keys)
        registration = endtoend.Registration(**keys)
        self.addCleanup(registration.close)
        env = registration.environment()
        for name in AWS_VARIABLES:
            env.pop(name, None)
        env["AWS_ENDPOINT_URL_STS"] = self.aws
        env["AWS_EC2_METADATA_SERVICE_ENDPOINT"] = self.aws
        env["AWS_CONFIG_FILE"] = os.path.join(registration.folder, "aws-config")
        env["AWS_SHARED_CREDENTIALS_FILE"] = os.path.join(registration.folder, "aws-credentials")
        write_atomically(env["AWS_CONFIG_FILE"], config)
        write_atomically(env["AWS_SHARED_CREDENTIALS_FILE"], "")
        return env

    def role_profile(self, role):
        config = (f"[profile renewing]\nrole_arn={role}\nsource_profile=B\n"
                  "[profile B]\naws_access_key_id=AKIDPROFILEB\naws_secret_access_key=profile-b-secret\n")
        return {"AuthenticationType": "IAM Profile", "AwsProfile": "renewing"}, config

    def okta_sign_in(self, role):
        user = IdpUser(roles=(f"{role},{PRINCIPAL}",))
        self.addCleanup(user.close)
        return {"AuthenticationType": "Okta", "UID": user.name, "PWD": user.password,
                "idp_host": f"127.0.0.1:{self.idp['port']}", "app_id": "0oa1divero"}, ""

    def keys_issued_for(self, role):
        with urllib.request.urlopen(f"{self.aws}/moto-api/data.json", timeout=30) as answer:
            return [r for r in json.load(answer)["sts"]["AssumedRole"] if r["role_arn"] == role]

    def test_a_query_runs_across_the_expiry_of_its_keys(self):
        tag = secrets.token_hex(4)
        cases = []
        for name, credentials in (("instance role", lambda role: ({"AuthenticationType": "Instance Profile"}, "")),
                                  ("role profile", self.role_profile), ("Okta sign-in", self.okta_sign_in)):
            for streamed in (False, True):
                role = ("arn:aws:iam::123456789012:role/default-role" if name == "instance role"
                        else f"arn:aws:iam::123456789012:role/Renewal{tag}{len(cases)}")
                sql = f"SELECT n, label FROM numbers WHERE n <= {ROWS} -- renewal {tag} {len(cases)}"
                self.script(sql, streamed)
                keys, config = credentials(role)
                cases.append((f"{name}, {'streamed' if streamed else 'paged'}", role, sql,
                              self.registration(keys, streamed, config)))

        def isql(case):
            _, _, sql, env = case
            return subprocess.run(["isql", "-v", "-b", "-d|", endtoend.DSN], input=sql + "\n", capture_output=True,
                                  text=True, timeout=120, env=env)

        # The cases run side by side: each waits for its keys to expire, not for the CPU.
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            runs = list(pool.map(isql, cases))
        for (name, role, _, _), run in zip(cases, runs):
            with self.subTest(name):
                output = f"exit {run.returncode}\n{run.stdout[-2000:]}{run.stderr[-2000:]}"
                self.assertEqual(0, run.returncode, output)
                rows = [line for line in run.stdout.splitlines() if line.split("|")[0].strip().isdigit()]
                self.assertEqual(ROWS, len(rows), output)
                self.assertIn(f"{ROWS}|row {ROWS}", rows, output)
                # The keys of the connect, and at least one renewal after them.
                self.assertGreaterEqual(len(self.keys_issued_for(role)), 2)


if __name__ == "__main__":
    endtoend.main()

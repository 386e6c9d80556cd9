"""Keys that the local AWS peer issues with a short life (its --key-seconds, the brief-keys fixtures) sign
requests here until they expire, and are refused as expired afterwards, as the service refuses them."""
import json
import time
import unittest
import urllib.request

import boto3

from localclient import LocalDivero, read_ports

ROLE = "arn:aws:iam::123456789012:role/reader"


def instance_keys(port):
    """The instance role's keys, read as the driver reads them (IMDSv2)."""
    base = f"http://127.0.0.1:{port}/latest"
    token_request = urllib.request.Request(f"{base}/api/token", method="PUT",
                                           headers={"X-aws-ec2-metadata-token-ttl-seconds": "60"})
    with urllib.request.urlopen(token_request, timeout=10) as answer:
        token = answer.read().decode()
    path = f"{base}/meta-data/iam/security-credentials/default-role"
    with urllib.request.urlopen(urllib.request.Request(path, headers={"X-aws-ec2-metadata-token": token}),
                                timeout=10) as answer:
        keys = json.load(answer)
    return keys["AccessKeyId"], keys["SecretAccessKey"], keys["Token"]


def assumed_role_keys(port):
    sts = boto3.client("sts", region_name="us-east-1", endpoint_url=f"http://127.0.0.1:{port}",
                       aws_access_key_id="testing", aws_secret_access_key="testing")
    issued = sts.assume_role(RoleArn=ROLE, RoleSessionName="brief-keys-test", DurationSeconds=3600)["Credentials"]
    return issued["AccessKeyId"], issued["SecretAccessKey"], issued["SessionToken"]


class BriefKeysTest(unittest.TestCase):
    def test_issued_keys_are_refused_once_expired(self):
        divero = LocalDivero(read_ports("divero_brief_keys"))
        peer = read_ports("aws_brief_keys")
        for name, issue in (("instance role", instance_keys), ("assumed role", assumed_role_keys)):
            with self.subTest(name):
                issued_at = time.monotonic()
                access_key, secret, token = issue(peer["port"])
                answer = divero.call("GetCatalogs", {}, access_key=access_key, secret=secret, session_token=token)
                self.assertEqual(200, answer.status, answer.text)
                # The fixture's keys live 3 seconds: 4 is past their expiry whatever the request asked.
                time.sleep(max(0.0, issued_at + 4 - time.monotonic()))
                refused = divero.call("GetCatalogs", {}, access_key=access_key, secret=secret, session_token=token)
                self.assertEqual("ExpiredTokenException", refused.error, refused.text)


if __name__ == "__main__":
    unittest.main(verbosity=2)

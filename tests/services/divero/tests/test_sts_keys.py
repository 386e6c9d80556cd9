"""Temporary keys that the local STS (moto) handed out are accepted with their own session token."""
import unittest

import boto3

from localclient import LocalDivero, read_ports


class StsKeysTest(unittest.TestCase):
    def test_keys_of_the_local_sts_are_known(self):
        divero = LocalDivero()
        moto = read_ports("moto")
        sts = boto3.client("sts", region_name="us-east-1", endpoint_url=f"http://127.0.0.1:{moto['port']}",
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


if __name__ == "__main__":
    unittest.main()

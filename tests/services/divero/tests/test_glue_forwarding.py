"""Glue operations other than the import status reach the local Glue service."""
import unittest
import uuid

import boto3

from localclient import LocalDivero, read_ports


class GlueForwardingTest(unittest.TestCase):
    def test_databases_come_from_the_local_glue(self):
        divero = LocalDivero()
        peer = read_ports("aws")
        name = "fwd_" + uuid.uuid4().hex[:10]
        glue = boto3.client("glue", region_name=divero.region,
                            endpoint_url=f"http://127.0.0.1:{peer['port']}",
                            aws_access_key_id="testing", aws_secret_access_key="testing")
        glue.create_database(DatabaseInput={"Name": name})

        answer = divero.call("GetDatabase", {"Name": name}, prefix="AWSGlue.",
                             signing_name="glue")
        self.assertEqual(200, answer.status, answer.text)
        self.assertEqual(name, answer.json()["Database"]["Name"])
        listed = divero.call("GetDatabases", {}, prefix="AWSGlue.", signing_name="glue")
        self.assertIn(name, [d["Name"] for d in listed.json()["DatabaseList"]])
        missing = divero.call("GetDatabase", {"Name": name + "_missing"}, prefix="AWSGlue.",
                              signing_name="glue")
        self.assertEqual(400, missing.status)
        self.assertEqual("EntityNotFoundException", missing.error)


if __name__ == "__main__":
    unittest.main()

"""GetDatabases and GetTables of the local AWS peer come in pages of MaxResults with a NextToken,
as Glue's do: following the tokens gives every item once, in order.

Needs the "aws" fixture.
"""
import unittest
import uuid

from peerclient import Peer, fixture_port


class GluePagingTest(unittest.TestCase):
    def setUp(self):
        self.peer = Peer(fixture_port())
        self.addCleanup(self.peer.close)
        self.prefix = "paging_" + uuid.uuid4().hex[:10]
        self.databases = [f"{self.prefix}_{i}" for i in range(3)]
        self.tables = [f"t{i}" for i in range(5)]
        for database in self.databases:
            self.call("CreateDatabase", {"DatabaseInput": {"Name": database}})
        for table in self.tables:
            self.call("CreateTable", {"DatabaseName": self.databases[0], "TableInput": {"Name": table}})

    def call(self, operation, request):
        answer = self.peer.glue(operation, request)
        self.assertEqual(200, answer.status, answer.body)
        return answer.json()

    def pages(self, operation, member, request):
        """The names on each page, following the tokens to the end."""
        pages = []
        while True:
            answer = self.call(operation, request)
            pages.append([item["Name"] for item in answer[member]])
            if "NextToken" not in answer:
                return pages
            self.assertTrue(answer["NextToken"])
            request = dict(request, NextToken=answer["NextToken"])

    def test_tables(self):
        cases = [
            ({"MaxResults": 1}, [["t0"], ["t1"], ["t2"], ["t3"], ["t4"]]),
            ({"MaxResults": 2}, [["t0", "t1"], ["t2", "t3"], ["t4"]]),
            ({"MaxResults": 5}, [self.tables]),
            ({"MaxResults": 100}, [self.tables]),
            ({}, [self.tables]),
        ]
        for extra, expected in cases:
            with self.subTest(extra):
                self.assertEqual(expected, self.pages("GetTables", "TableList",
                                                      dict(extra, DatabaseName=self.databases[0])))
        self.assertEqual([[]], self.pages("GetTables", "TableList",
                                          {"DatabaseName": self.databases[1], "MaxResults": 1}))

    def test_databases(self):
        for size in (1, 2, 100):
            with self.subTest(size=size):
                pages = self.pages("GetDatabases", "DatabaseList", {"MaxResults": size})
                self.assertTrue(all(len(page) <= size for page in pages))
                if size == 1:
                    self.assertGreater(len(pages), len(self.databases))
                listed = [name for page in pages for name in page]
                self.assertEqual(len(set(listed)), len(listed))
                self.assertEqual(self.databases, [name for name in listed if name.startswith(self.prefix)])

    def test_a_token_belongs_to_its_list(self):
        token = self.call("GetTables", {"DatabaseName": self.databases[0], "MaxResults": 1})["NextToken"]
        for operation, request in (("GetTables", {"DatabaseName": self.databases[1]}), ("GetDatabases", {})):
            with self.subTest(operation):
                answer = self.peer.glue(operation, dict(request, NextToken=token))
                self.assertEqual(400, answer.status)
                self.assertEqual("InvalidInputException", answer.json()["__type"])


if __name__ == "__main__":
    unittest.main()

"""Catalog operations, SHOW and DESCRIBE answers, and Glue's import status."""
import unittest

from localclient import LocalDivero, values

DEFAULT_CATALOG_ID = "123456789012"


class CatalogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.divero = LocalDivero()

    def rows_of(self, sql, **members):
        query_id, status = self.divero.run(sql, **members)
        self.assertEqual("SUCCEEDED", status["State"], status.get("StateChangeReason"))
        pages = self.divero.pages(query_id)
        first = pages[0].json()["ResultSet"]
        return first["ResultSetMetadata"]["ColumnInfo"], \
            [values(r) for p in pages for r in p.json()["ResultSet"]["Rows"]]

    def test_catalog_operations(self):
        catalogs = self.divero.call("GetCatalogs").json()["Catalogs"]
        self.assertEqual([("AwsDataCatalog", DEFAULT_CATALOG_ID, "GLUE"),
                          ("OtherCatalog", "other-catalog-id", "LAMBDA")],
                         [(c["CatalogName"], c["CatalogId"], c["CatalogType"]) for c in catalogs])

        namespaces = self.divero.call("GetNamespaces", {"CatalogId": DEFAULT_CATALOG_ID}).json()
        self.assertEqual(["default", "sales"], [n["Name"] for n in namespaces["NamespaceList"]])
        self.assertNotIn("NextToken", namespaces)

        tables = self.divero.call("GetTables", {"CatalogId": DEFAULT_CATALOG_ID,
                                                "NamespaceName": "default"}).json()["TableList"]
        self.assertLessEqual({"events", "numbers", "sample"}, {t["Name"] for t in tables})

        table = self.divero.call("GetTable", {"CatalogId": DEFAULT_CATALOG_ID,
                                              "NamespaceName": "default",
                                              "Name": "events"}).json()["Table"]
        self.assertEqual([{"Name": "event_id", "Type": "bigint", "Comment": "event key"},
                          {"Name": "payload", "Type": "string"}],
                         table["StorageDescriptor"]["Columns"])
        self.assertEqual([{"Name": "dt", "Type": "string", "Comment": "day partition"}],
                         table["PartitionKeys"])
        self.assertEqual("EXTERNAL_TABLE", table["TableType"])

        missing = [("GetTable", {"CatalogId": DEFAULT_CATALOG_ID, "NamespaceName": "default",
                                 "Name": "nope"}),
                   ("GetTables", {"CatalogId": DEFAULT_CATALOG_ID, "NamespaceName": "nope"}),
                   ("GetNamespaces", {"CatalogId": "nope"})]
        for operation, request in missing:
            with self.subTest(operation):
                self.assertEqual("EntityNotFoundException",
                                 self.divero.call(operation, request).error)

    def test_listing_pages(self):
        script = {"operation": "GetNamespaces", "request": {"CatalogId": DEFAULT_CATALOG_ID},
                  "page_size": 1}
        with self.divero.script(script):
            first = self.divero.call("GetNamespaces", {"CatalogId": DEFAULT_CATALOG_ID}).json()
            second = self.divero.call("GetNamespaces", {"CatalogId": DEFAULT_CATALOG_ID,
                                                        "NextToken": first["NextToken"]}).json()
        self.assertEqual(["default"], [n["Name"] for n in first["NamespaceList"]])
        self.assertEqual(["sales"], [n["Name"] for n in second["NamespaceList"]])
        self.assertNotIn("NextToken", second)

    def test_show_and_describe_layouts(self):
        info, rows = self.rows_of("SHOW SCHEMAS")
        self.assertEqual([("database_name", "string")], [(c["Name"], c["Type"]) for c in info])
        self.assertEqual([["default"], ["sales"]], rows)

        info, rows = self.rows_of("SHOW TABLES IN `sales`")
        self.assertEqual(["tab_name"], [c["Name"] for c in info])
        self.assertEqual([["orders"]], rows)

        info, rows = self.rows_of("DESCRIBE `default`.`events`")
        self.assertEqual(["col_name", "data_type", "comment"], [c["Name"] for c in info])
        self.assertTrue(all(len(r) == 1 for r in rows))
        fields = [r[0].split("\t") for r in rows]
        self.assertEqual([["event_id", "bigint", "event key"], ["payload", "string", ""],
                          ["dt", "string", "day partition"], ["", "", ""]],
                         [[f[0].strip(), f[1].strip(), f[2]] for f in fields[:4]])
        self.assertEqual("# Partition Information", fields[4][0].strip())

    def test_show_errors(self):
        cases = [("SHOW TABLES IN `de`fault`", "SYNTAX_ERROR"),
                 ("DESCRIBE `default`.`nope`", "FAILED: SemanticException"),
                 ("SHOW TABLES IN nope", "FAILED: SemanticException")]
        for sql, prefix in cases:
            with self.subTest(sql):
                _, status = self.divero.run(sql)
                self.assertEqual("FAILED", status["State"])
                self.assertTrue(status["StateChangeReason"].startswith(prefix),
                                status["StateChangeReason"])

    def test_query_context(self):
        _, rows = self.rows_of("SELECT item, qty FROM items ORDER BY qty",
                               QueryExecutionContext={"Database": "lake",
                                                      "Catalog": "OtherCatalog"})
        self.assertEqual([["item", "qty"], ["bolt", "10"], ["nut", "20"]], rows)
        _, rows = self.rows_of("SELECT customer FROM sales.orders ORDER BY order_id")
        self.assertEqual([["customer"], ["Ada"], ["Grace"]], rows)
        _, rows = self.rows_of("SELECT customer FROM orders WHERE order_id = 1002",
                               QueryExecutionContext={"Database": "sales"})
        self.assertEqual([["customer"], ["Grace"]], rows)
        _, status = self.divero.run("SELECT 1", QueryExecutionContext={"Catalog": "Nope"})
        self.assertEqual("FAILED", status["State"])

    def test_glue_import_status(self):
        answer = self.divero.call("GetCatalogImportStatus", {}, prefix="AWSGlue.",
                                  signing_name="glue")
        self.assertEqual(200, answer.status, answer.text)
        self.assertTrue(answer.json()["ImportStatus"]["ImportCompleted"])
        refused = self.divero.call("GetCatalogImportStatus", {}, prefix="AWSGlue.")
        self.assertEqual("InvalidSignatureException", refused.error)


if __name__ == "__main__":
    unittest.main()

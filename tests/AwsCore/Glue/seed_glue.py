#!/usr/bin/env python3
"""Creates Glue databases and tables in moto_server for the Glue client tests.

Usage: seed_glue.py --port N --prefix P [--region R] [--partition-key K] [--table-columns C]
Creates the databases P_alpha and P_beta; in P_alpha the table events with the
columns id (bigint, "row id") and payload (string, "raw text") and the
partition key day (date, "partition day"; named K when given); in P_beta the
tables t0 .. t4, with the int columns c1 .. cC (none by default). Moto keeps Glue per region: the readers sign
for R (us-east-1 by default).
"""
import argparse

import boto3


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--region", default="us-east-1")
    parser.add_argument("--partition-key", default="day")
    parser.add_argument("--table-columns", type=int, default=0)
    args = parser.parse_args()
    glue = boto3.client("glue", region_name=args.region,
                        endpoint_url=f"http://127.0.0.1:{args.port}",
                        aws_access_key_id="seed", aws_secret_access_key="seed")
    alpha = f"{args.prefix}_alpha"
    beta = f"{args.prefix}_beta"
    glue.create_database(DatabaseInput={"Name": alpha, "Description": "first"})
    glue.create_database(DatabaseInput={"Name": beta, "Description": "second"})
    glue.create_table(DatabaseName=alpha, TableInput={
        "Name": "events",
        "StorageDescriptor": {"Columns": [
            {"Name": "id", "Type": "bigint", "Comment": "row id"},
            {"Name": "payload", "Type": "string", "Comment": "raw text"},
        ]},
        "PartitionKeys": [{"Name": args.partition_key, "Type": "date", "Comment": "partition day"}],
    })
    columns = [{"Name": f"c{i}", "Type": "int"} for i in range(1, args.table_columns + 1)]
    for i in range(5):
        table = {"Name": f"t{i}"}
        if columns:
            table["StorageDescriptor"] = {"Columns": columns}
        glue.create_table(DatabaseName=beta, TableInput=table)


if __name__ == "__main__":
    main()

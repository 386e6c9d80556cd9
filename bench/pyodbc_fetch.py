"""pyodbc reading a query's rows as Python tools do; run with the system's Python, whose pyodbc
comes from the distribution.

  pyodbc_fetch.py <connection string> <query> fetchall|fetchmany [batch]

Prints one JSON object: rows, the sum of the first column (every row arrived), wall and CPU seconds.
"""
import json
import sys
import time

import pyodbc


def main():
    connection_string, query, mode = sys.argv[1:4]
    batch = int(sys.argv[4]) if len(sys.argv) > 4 else 10000
    connection = pyodbc.connect(connection_string, autocommit=True)
    cursor = connection.cursor()
    cpu, start = time.process_time(), time.perf_counter()
    cursor.execute(query)
    if mode == "fetchall":
        rows = cursor.fetchall()
        wall, cpu = time.perf_counter() - start, time.process_time() - cpu
        count, first_sum = len(rows), sum(row[0] for row in rows)
    else:
        count, first_sum = 0, 0
        while True:
            rows = cursor.fetchmany(batch)
            if not rows:
                break
            count += len(rows)
            first_sum += sum(row[0] for row in rows)
        wall, cpu = time.perf_counter() - start, time.process_time() - cpu
    connection.close()
    print(json.dumps({"rows": count, "checksum": str(first_sum), "wall_s": wall, "cpu_s": cpu}))


if __name__ == "__main__":
    try:
        main()
    except pyodbc.Error as error:
        print(json.dumps({"error": "pyodbc", "sqlstate": error.args[0] if error.args else ""}))
        print(error, file=sys.stderr)
        sys.exit(2)

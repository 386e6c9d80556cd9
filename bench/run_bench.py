#!/usr/bin/env python3
"""Runs the fetch benchmark: the floor, the driver's cases through unixODBC, connect time, memory,
and the PostgreSQL peer; prints the table and writes results.csv and a chart.

run_bench.py --build-dir DIR --source-dir DIR --out DIR [--rows N] [--memory-rows N]
             [--connects N] [--cases floor,connect,divero,memory,peer] [--smoke]

--smoke: every check holds or the exit status is 1 (rows and checksums against the floor's);
figures are printed but no target is judged.
"""
import argparse
import csv
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import benchtables  # noqa: E402
import benchservice  # noqa: E402
import benchpeer  # noqa: E402
from benchprocess import rate, run_json  # noqa: E402

RESULT_CASES = [("streamed", "UseResultsetStreaming=1"),
                ("paged", "UseResultsetStreaming=0;UseMultipleBuffering=0"),
                ("prefetched", "UseResultsetStreaming=0;UseMultipleBuffering=1")]
TARGET_FLOOR_RATIO = 1.3
TARGET_MEMORY_MIB = 64
TARGET_MEMORY_GROWTH = 0.10
TARGET_CONNECT_MS = 50


class Run:
    def __init__(self, args):
        self.args = args
        self.rows = []        # one dict per table row
        self.failures = []    # checks that did not hold
        self.targets = []     # (target, figure, met or None)

    def add(self, **row):
        self.rows.append(row)
        return row

    def check(self, holds, text):
        if not holds:
            self.failures.append(text)
            print(f"CHECK FAILED: {text}", flush=True)
        return holds


def status_of(answer):
    """"ok", or the failing call and its SQLSTATE."""
    if "error" not in answer:
        return "ok"
    return f"{answer['error']} {answer.get('sqlstate', '')}".strip()


def measure_floor(run, table, stream_file):
    floor = run_json([run.args.floor, stream_file, "1000"])
    expected_rows, expected_sum = benchtables.stream_checksum(stream_file) if run.args.smoke else (None, None)
    row = run.add(case="floor", table=table, mode="bound", rows=floor.get("rows", 0),
                  wall_s=floor.get("wall_s", 0.0), cpu_s=floor.get("cpu_s", 0.0),
                  checksum=floor.get("checksum", ""), status=floor.get("error", "ok"))
    run.check("error" not in floor, f"floor {table}: {floor.get('error')}")
    run.check(floor.get("rows") == run.args.rows, f"floor {table}: {floor.get('rows')} rows, not {run.args.rows}")
    if expected_sum is not None:
        run.check(expected_rows == run.args.rows and str(expected_sum) == floor.get("checksum"),
                  f"floor {table}: checksum {floor.get('checksum')} but the stream holds {expected_sum}")
    return row


def measure_driver(run, service, table, floor_row):
    for case, settings in RESULT_CASES:
        modes = ["bound", "getdata"] if case == "streamed" else ["bound"]
        for mode in modes:
            answer = run_json([run.args.client, "fetch", service.connection_string(settings),
                               f"SELECT * FROM bench_{table}", mode, "1000"], env=service.environment())
            status = status_of(answer)
            row = run.add(case=case, table=table, mode=mode, rows=answer.get("rows", 0),
                          wall_s=answer.get("wall_s", 0.0), cpu_s=answer.get("cpu_s", 0.0),
                          checksum=answer.get("checksum", ""), status=status,
                          idle_hwm_kib=answer.get("idle_hwm_kib"), end_hwm_kib=answer.get("end_hwm_kib"))
            if run.check(status == "ok", f"{case} {table} {mode}: {status} {answer.get('detail', '')}"):
                run.check(row["rows"] == floor_row["rows"] and row["checksum"] == floor_row["checksum"],
                          f"{case} {table} {mode}: {row['rows']} rows checksum {row['checksum']}, "
                          f"floor {floor_row['rows']} rows checksum {floor_row['checksum']}")


def measure_connect(run, service):
    answer = run_json([run.args.client, "connect", service.connection_string(""), str(run.args.connects)],
                      env=service.environment())
    status = answer.get("error", "ok")
    run.add(case="connect", table="-", mode=f"median of {run.args.connects}", rows=0,
            wall_s=answer.get("median_ms", 0.0) / 1e3, cpu_s=0.0, checksum="", status=status)
    run.check(status == "ok", f"connect: {status} {answer.get('detail', '')}")
    if status == "ok":
        run.targets.append((f"connect median < {TARGET_CONNECT_MS} ms", f"{answer['median_ms']:.1f} ms",
                            answer["median_ms"] < TARGET_CONNECT_MS))


def measure_memory(run, service):
    """Peak RSS above the idle connection, streamed narrow rows, at two sizes."""
    figures = {}
    service.run_query("SELECT * FROM bench_memory")
    for table, count in (("narrow", run.args.rows), ("memory", run.args.memory_rows)):
        answer = run_json([run.args.client, "fetch", service.connection_string(RESULT_CASES[0][1]),
                           f"SELECT * FROM bench_{table}", "bound", "1000"], env=service.environment())
        status = status_of(answer)
        growth_mib = (answer.get("end_hwm_kib", 0) - answer.get("idle_hwm_kib", 0)) / 1024.0
        run.add(case="memory", table=f"narrow {count}", mode="bound", rows=answer.get("rows", 0),
                wall_s=answer.get("wall_s", 0.0), cpu_s=answer.get("cpu_s", 0.0), checksum=answer.get("checksum", ""),
                status=status, peak_above_idle_mib=round(growth_mib, 1))
        if status == "ok":
            figures[count] = growth_mib
    small, large = figures.get(run.args.rows), figures.get(run.args.memory_rows)
    run.targets.append((f"peak RSS above idle < {TARGET_MEMORY_MIB} MiB at {run.args.memory_rows} rows",
                        "not measured" if large is None else f"{large:.1f} MiB",
                        None if large is None else large < TARGET_MEMORY_MIB))
    grows = None if small is None or large is None else abs(large - small) <= TARGET_MEMORY_GROWTH * max(small, 1.0)
    run.targets.append((f"peak RSS within 10% between {run.args.rows} and {run.args.memory_rows} rows",
                        "not measured" if grows is None else f"{small:.1f} / {large:.1f} MiB", grows))


def judge_throughput(run, peer_rate):
    floor = next((r for r in run.rows if r["case"] == "floor" and r["table"] == "narrow"), None)
    driver = next((r for r in run.rows if r["case"] == "streamed" and r["table"] == "narrow"
                   and r["mode"] == "bound" and r["status"] == "ok"), None)
    if floor and driver and floor["cpu_s"] > 0:
        ratio = driver["cpu_s"] / floor["cpu_s"]
        run.targets.append((f"streamed bound CPU time <= {TARGET_FLOOR_RATIO}x the floor's", f"{ratio:.2f}x",
                            ratio <= TARGET_FLOOR_RATIO))
    else:
        run.targets.append((f"streamed bound CPU time <= {TARGET_FLOOR_RATIO}x the floor's", "not measured", None))
    if driver and peer_rate:
        mine = rate(driver["rows"], driver["wall_s"])
        run.targets.append(("streamed bound rows/s >= psqlODBC's", f"{mine / peer_rate:.2f}x", mine >= peer_rate))
    else:
        run.targets.append(("streamed bound rows/s >= psqlODBC's", "not measured", None))


def print_table(run):
    print(f"\nfetch benchmark, {run.args.rows} rows, rowset 1000, {os.cpu_count()} cores")
    print(f"{'case':<12}{'table':<16}{'mode':<14}{'rows':>10}{'wall s':>10}{'cpu s':>10}"
          f"{'rows/s':>12}{'cpu/floor':>10}  status")
    floors = {r["table"]: r for r in run.rows if r["case"] == "floor"}
    for r in run.rows:
        floor = floors.get(r["table"])
        ratio = f"{r['cpu_s'] / floor['cpu_s']:.2f}" if floor and floor["cpu_s"] > 0 and r["cpu_s"] > 0 else ""
        per_second = f"{rate(r['rows'], r['wall_s']):,.0f}" if r["rows"] else ""
        extra = f"  peak+{r['peak_above_idle_mib']} MiB" if "peak_above_idle_mib" in r else ""
        print(f"{r['case']:<12}{r['table']:<16}{r['mode']:<14}{r['rows']:>10}{r['wall_s']:>10.3f}"
              f"{r['cpu_s']:>10.3f}{per_second:>12}{ratio:>10}  {r['status']}{extra}")
    if run.targets and not run.args.smoke:
        print("\ntargets:")
        for text, figure, met in run.targets:
            verdict = "not measured" if met is None else ("met" if met else "MISSED")
            print(f"  {text:<60} {figure:<16} {verdict}")


def write_csv(run, path):
    fields = ["case", "table", "mode", "rows", "wall_s", "cpu_s", "rows_per_s", "checksum", "status",
              "idle_hwm_kib", "end_hwm_kib", "peak_above_idle_mib"]
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=fields, extrasaction="ignore")
        writer.writeheader()
        for r in run.rows:
            writer.writerow(dict(r, rows_per_s=round(rate(r["rows"], r["wall_s"]))))


def write_chart(csv_path, png_path):
    """The chart is drawn by the system's Python, whose matplotlib comes from the distribution."""
    plotter = "/usr/bin/python3"
    if not os.path.exists(plotter):
        return "no /usr/bin/python3"
    done = subprocess.run([plotter, os.path.join(HERE, "chart.py"), csv_path, png_path],
                          capture_output=True, text=True, timeout=120)
    return "ok" if done.returncode == 0 else (done.stderr.strip().splitlines() or ["failed"])[-1]


def guarded(run, what, measure, *arguments):
    """Runs one part of the benchmark; a failure of the service or a program is recorded as a row
    and the other parts still run."""
    try:
        measure(*arguments)
    except Exception as error:  # recorded in the table and, in a smoke run, fails it
        run.add(case=what, table="-", mode="-", rows=0, wall_s=0.0, cpu_s=0.0, checksum="",
                status=f"failed: {error!r}"[:300])
        run.check(False, f"{what}: {error!r}")


RUN_OUTPUTS = ("divero", "odbc", "pg", "pgodbc", "fixture.json", "service.log", "stream-narrow.ndjson",
               "stream-wide.ndjson", "results.csv", "results.png")


def clear_previous_run(out):
    """Removes what an earlier run left, and only that: the output folder may also be the build
    tree's own folder for bench/, whose programs and test files must stay."""
    os.makedirs(out, exist_ok=True)
    for name in RUN_OUTPUTS:
        path = os.path.join(out, name)
        if os.path.isdir(path):
            shutil.rmtree(path, ignore_errors=True)
        elif os.path.exists(path):
            os.remove(path)


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--installer", default="/usr/lib/x86_64-linux-gnu/libodbcinst.so.2")
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--memory-rows", type=int, default=10_000_000)
    parser.add_argument("--connects", type=int, default=50)
    parser.add_argument("--cases", default="floor,connect,divero,memory,peer")
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()
    args.cases = set(args.cases.split(","))
    args.client = os.path.join(args.build_dir, "bench", "fetch_bench")
    args.floor = os.path.join(args.build_dir, "bench", "fetch_floor")
    args.library = os.path.join(args.build_dir, "libdiveroodbc.so")
    return args


def main():
    args = parse_arguments()
    clear_previous_run(args.out)
    run = Run(args)
    tables = {"narrow": args.rows, "wide": args.rows}
    if "memory" in args.cases:
        tables["memory"] = args.memory_rows
    peer_rate = None
    with benchservice.BenchService(args, tables) as service:
        streams = {}
        for table in ("narrow", "wide"):
            streams[table], seconds = service.read_stream(f"SELECT * FROM bench_{table}",
                                                          os.path.join(args.out, f"stream-{table}.ndjson"))
            run.add(case="service", table=table, mode="plain client", rows=args.rows, wall_s=seconds, cpu_s=0.0,
                    checksum="", status="ok")
        floors = {table: measure_floor(run, table, streams[table]) for table in streams}
        if "connect" in args.cases:
            guarded(run, "connect", measure_connect, run, service)
        if "divero" in args.cases:
            for table in ("narrow", "wide"):
                guarded(run, f"driver {table}", measure_driver, run, service, table, floors[table])
        if "memory" in args.cases:
            guarded(run, "memory", measure_memory, run, service)
    if "peer" in args.cases:
        peer_rate = benchpeer.measure(run, streams, os.path.join(args.out, "pg"))
    if not args.smoke:
        judge_throughput(run, peer_rate)
    print_table(run)
    csv_path = os.path.join(args.out, "results.csv")
    write_csv(run, csv_path)
    print(f"\nwrote {csv_path}; chart: {write_chart(csv_path, os.path.join(args.out, 'results.png'))}")
    if run.failures:
        print("\nchecks that did not hold:\n  " + "\n  ".join(run.failures))
    return 1 if (args.smoke and run.failures) else 0


if __name__ == "__main__":
    sys.exit(main())

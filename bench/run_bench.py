#!/usr/bin/env python3
"""Runs the fetch benchmark: the floors, the driver's cases through unixODBC, psqlODBC on the
same rows, pyodbc through both, connect time, the first query of a new process and memory; prints
the table and the targets, and writes results.csv and a chart.

run_bench.py --build-dir DIR --source-dir DIR --out DIR [--rows N] [--memory-rows N] [--rounds N]
             [--connects N] [--cases floor,connect,first,divero,memory,peer,pyodbc,threads,instructions]
             [--smoke] [--thread-calls N] [--free-seconds S] [--counted-calls N] [--compare-lib PATH]

The floors read the same stream bytes as the driver: "dom" parses each NUL-terminated row line into
a RapidJSON document (every CPU ratio of the targets is against it), "own-dom" into a document
tree of the benchmark's own that shares no parsing code with it (the two must agree within 5%),
and "sax" reads each line with RapidJSON's event reader, without a document.

Every timed case runs once a round, in an order of its own each round, so that no case always
follows the same one; the table gives the median and the minimum over the rounds. The service
and the PostgreSQL peer run on cores apart from the client's where taskset exists, and the
service has rendered every stream response and result page before the first round.

The threads case loads the library directly (bench/threads_bench, no driver manager) and gives
the CPU time per call of SQLGetStmtAttr, SQLGetDiagRec and SQLGetData from one thread and from two
threads on statements of their own (of one connection, and of two), the two threads on the
client's two cores, and the wall time of a statement's free while sixteen threads call on
statements of their own, the process on those two cores. --compare-lib runs it on a second build
of the library too, in turns with the first, and prints both side by side.

The instructions case counts, with callgrind, the instructions executed inside each of SQLGetData,
SQLGetStmtAttr, SQLGetConnectAttr and SQLGetDiagRec per call (collecting inside that export only,
--toggle-collect), over --counted-calls calls a thread, from one thread and from two threads on handles
of one connection (SQLGetConnectAttr: the connection itself), the library loaded directly; with
--compare-lib for the second build too, side by side. Unlike CPU time, the count does not move with
the machine's load.

--smoke: every check holds or the exit status is 1 (rows and checksums against the floor's);
figures are printed but no target is judged.
"""
import argparse
import contextlib
import csv
import os
import random
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import benchtables  # noqa: E402
import benchservice  # noqa: E402
import benchpeer  # noqa: E402
from benchprocess import host_description, pinned, rate, run_json, split_cores  # noqa: E402

TABLES = ("narrow", "wide")
RESULT_CASES = [("streamed", "UseResultsetStreaming=1", ("bound", "getdata")),
                ("paged", "UseResultsetStreaming=0;UseMultipleBuffering=0", ("bound",)),
                ("prefetched", "UseResultsetStreaming=0;UseMultipleBuffering=1", ("bound",))]
# Fetch=1000 takes the rows per round trip of the service's pages, beside psqlODBC's faster 10000.
PEER_SETTINGS = ("UseDeclareFetch=1;Fetch=10000", "UseDeclareFetch=1;Fetch=1000", "UseDeclareFetch=0")
PYODBC_MODES = ("fetchall", "fetchmany")
PYODBC_BATCH = 10000
SYSTEM_PYTHON = "/usr/bin/python3"   # the distribution's, with its pyodbc and matplotlib
FLOORS = ("dom", "own-dom", "sax")
FLOOR_NAMES = {"dom": "DOM floor", "own-dom": "own-DOM floor", "sax": "SAX floor"}
TARGET_FLOOR = "dom"
FLOOR_AGREEMENT = 0.05
TARGET_STREAMED_RATIO = {"narrow": 1.1, "wide": 1.2}
TARGET_GETDATA_RATIO = {"narrow": 2.4, "wide": 2.6}
TARGET_PAGED_RATIO = 1.3
TARGET_PYODBC_RATIO = 1.15
TARGET_MEMORY_MIB = {"narrow": 16, "wide": 32}
TARGET_MEMORY_GROWTH = 0.15
TARGET_CONNECT_MS = 10
TARGET_FIRST_QUERY_CPU_MS = 2.0
FIRST_QUERY = "SELECT * FROM bench_narrow WHERE id <= 10"
FIRST_PROCESSES = 5     # new processes per round
THREADS_QUERY = "SELECT * FROM bench_narrow WHERE id = 1"
# Paged without prefetching: no reading thread of the driver's runs beside the measured threads.
THREADS_SETTINGS = "UseResultsetStreaming=0;UseMultipleBuffering=0"
THREAD_FUNCTIONS = ("SQLGetStmtAttr", "SQLGetDiagRec", "SQLGetData")
COUNTED_FUNCTIONS = ("SQLGetData", "SQLGetStmtAttr", "SQLGetConnectAttr", "SQLGetDiagRec")
COUNTED_LAYOUTS = ((1, "one thread"), (2, "two threads, one connection"))
ONE_THREAD = "one thread"
TWO_THREADS = ("two threads, one connection", "two threads, two connections")
FREE_CALLERS = 16
TARGET_THREADS_RATIO = 1.3
TARGET_FREE_P99_MS = 1.0
# The cases of calls on one held row, beside the fetch rounds.
SIDE_CASES = {"threads", "instructions"}
# The cases that read the tables' rows; without them the service holds a few rows a table.
ROW_CASES = {"floor", "divero", "memory", "peer", "pyodbc"}
FEW_ROWS = 1000


class Case:
    """One timed case: what the table shows of it, how to run it once, and its answers."""

    def __init__(self, case, table, mode, command, env=None):
        self.case, self.table, self.mode = case, table, mode
        self.command, self.env = command, env
        self.answers = []

    def measure(self):
        self.answers.append(run_json(self.command, env=self.env))


class Run:
    def __init__(self, args):
        self.args = args
        self.rows = []        # one dict per table row
        self.failures = []    # checks that did not hold
        self.targets = []     # (target, figure, met or None)

    def add(self, **row):
        self.rows.append(row)
        return row

    def find(self, case, table, mode):
        return next((r for r in self.rows if r["case"] == case and r["table"] == table and r["mode"] == mode
                     and r["status"].startswith("ok")), None)

    def check(self, holds, text):
        if not holds:
            self.failures.append(text)
            print(f"CHECK FAILED: {text}", flush=True)
        return holds

    def target(self, text, figure, met):
        self.targets.append((text, "not measured" if met is None else figure, met))


def status_of(answer):
    """"ok", or the failing call and its SQLSTATE."""
    if "error" not in answer:
        return "ok"
    return f"{answer['error']} {answer.get('sqlstate', '')}".strip()


def summary(run, case):
    """The table row of a case: medians and minima over its rounds, and the highest peak."""
    failed = [a for a in case.answers if "error" in a]
    answers = [a for a in case.answers if "error" not in a]
    row = {"case": case.case, "table": case.table, "mode": case.mode, "rounds": len(answers),
           "status": status_of(failed[0]) if failed else "ok"}
    if failed:
        run.check(False, f"{case.case} {case.table} {case.mode}: {row['status']} {failed[0].get('detail', '')}")
    if not answers:
        return run.add(**row, rows=0, wall_s=0.0, cpu_s=0.0, wall_min_s=0.0, cpu_min_s=0.0, checksum="")
    walls, cpus = [a["wall_s"] for a in answers], [a["cpu_s"] for a in answers]
    sums = {a.get("checksum") for a in answers}
    run.check(len(sums) == 1 and len({a["rows"] for a in answers}) == 1,
              f"{case.case} {case.table} {case.mode}: rounds differ in rows or values")
    row.update(rows=answers[0]["rows"], checksum=answers[0].get("checksum", ""),
               wall_s=statistics.median(walls), wall_min_s=min(walls),
               cpu_s=statistics.median(cpus), cpu_min_s=min(cpus))
    if any("allocations" in a for a in answers):
        row["allocations"] = max(a.get("allocations", 0) for a in answers)
    peaks = [(a["end_hwm_kib"] - a["idle_hwm_kib"]) / 1024.0 for a in answers if "end_hwm_kib" in a]
    if peaks:
        row["peak_above_idle_mib"] = round(max(peaks), 1)
    return run.add(**row)


def floor_cases(run, streams, client_cores):
    return [Case("floor", table, variant, pinned([run.args.floor, streams[table], variant, "1000"], client_cores))
            for table in TABLES for variant in FLOORS]


def driver_cases(run, service, client_cores):
    return [Case(case, table, mode,
                 pinned([run.args.client, "fetch", service.connection_string(settings),
                         f"SELECT * FROM bench_{table}", mode, "1000"], client_cores), service.environment())
            for case, settings, modes in RESULT_CASES for table in TABLES for mode in modes]


def peer_cases(run, peer, client_cores):
    return [Case("psqlODBC", table, f"{mode} {settings}",
                 pinned([run.args.client, "fetch", peer.connection_string(settings), f"SELECT * FROM bench_{table}",
                         mode, "1000"], client_cores), peer.environment())
            for settings in PEER_SETTINGS for table in TABLES for mode in ("bound", "getdata")]


def pyodbc_cases(run, service, peer, client_cores):
    """pyodbc through this driver (streamed) and through psqlODBC with its fastest settings."""
    script = os.path.join(HERE, "pyodbc_fetch.py")
    sources = [("pyodbc divero", service.connection_string("UseResultsetStreaming=1"), service.environment())]
    if peer is not None:
        sources.append(("pyodbc psqlODBC", peer.connection_string(PEER_SETTINGS[0]), peer.environment()))
    return [Case(name, "narrow", mode,
                 pinned([SYSTEM_PYTHON, script, connection, "SELECT * FROM bench_narrow", mode, str(PYODBC_BATCH)],
                        client_cores), env)
            for name, connection, env in sources for mode in PYODBC_MODES]


def connect_case(run, service, client_cores):
    return Case("connect", "-", f"median of {run.args.connects}",
                pinned([run.args.client, "connect", service.connection_string(""), str(run.args.connects)],
                       client_cores), service.environment())


class FirstCase(Case):
    """A new process that connects and runs one small query, several times a round."""

    def measure(self):
        for _ in range(FIRST_PROCESSES):
            super().measure()


def first_cases(run, service, peer, client_cores):
    sources = [("first", service.connection_string(""), service.environment())]
    if peer is not None:
        sources.append(("first psqlODBC", peer.connection_string(PEER_SETTINGS[0]), peer.environment()))
    return [FirstCase(name, "-", "new process: connect, one query",
                      pinned([run.args.client, "first", connection, FIRST_QUERY], client_cores), env)
            for name, connection, env in sources]


def summarise_first(run, case):
    """Medians over the processes of the first connect's and the first query's CPU time."""
    answers = [a for a in case.answers if "error" not in a]
    status = "ok" if len(answers) == len(case.answers) else status_of(next(a for a in case.answers if "error" in a))
    run.check(status == "ok", f"{case.case}: {status}")
    figures = {key: statistics.median(a[key] for a in answers) if answers else 0.0
               for key in ("connect_cpu_ms", "first_query_cpu_ms", "next_query_cpu_ms", "first_query_wall_ms")}
    run.add(case=case.case, table="-", mode=f"{case.mode} (median of {len(answers)})", rounds=len(answers),
            rows=answers[0]["rows"] if answers else 0, wall_s=figures["first_query_wall_ms"] / 1e3,
            wall_min_s=min((a["first_query_wall_ms"] for a in answers), default=0.0) / 1e3,
            cpu_s=figures["first_query_cpu_ms"] / 1e3,
            cpu_min_s=min((a["first_query_cpu_ms"] for a in answers), default=0.0) / 1e3, checksum="",
            status=status, **figures)


def measure_rounds(run, cases):
    for number in range(run.args.rounds):
        order = list(cases)
        random.Random(number).shuffle(order)
        print(f"round {number + 1} of {run.args.rounds}: {len(order)} cases", flush=True)
        for case in order:
            case.measure()


def summarise_connect(run, case):
    answers = [a for a in case.answers if "error" not in a]
    status = "ok" if len(answers) == len(case.answers) else status_of(next(a for a in case.answers if "error" in a))
    median = statistics.median(a["median_ms"] for a in answers) if answers else None
    run.add(case="connect", table="-", mode=case.mode, rounds=len(answers), rows=0,
            wall_s=(median or 0.0) / 1e3, wall_min_s=min((a["min_ms"] for a in answers), default=0.0) / 1e3,
            cpu_s=0.0, cpu_min_s=0.0, checksum="", status=status)
    run.check(status == "ok", f"connect: {status}")
    run.target(f"connect median < {TARGET_CONNECT_MS} ms", f"{median or 0:.1f} ms",
               None if median is None else median < TARGET_CONNECT_MS)


def check_values(run):
    """Every case of the driver and the SAX floor read the values the DOM floor read; the peer's
    differ only where PostgreSQL's types differ (noted, not a failure)."""
    floors = {t: run.find("floor", t, "dom") for t in TABLES}
    for r in run.rows:
        floor = floors.get(r["table"])
        if floor is None or r is floor or not r["status"].startswith("ok") or r["case"] in ("service", "memory"):
            continue
        if r["case"].startswith("pyodbc"):
            # the first column holds 1 .. rows
            run.check(r["rows"] == floor["rows"] and r["checksum"] == str(r["rows"] * (r["rows"] + 1) // 2),
                      f"{r['case']} {r['mode']}: {r['rows']} rows, first column sum {r['checksum']}")
        elif r["case"] == "psqlODBC":
            if r["checksum"] != floor["checksum"]:
                r["status"] = "ok (values differ from the floor's)"
        else:
            run.check(r["rows"] == floor["rows"] and r["checksum"] == floor["checksum"],
                      f"{r['case']} {r['table']} {r['mode']}: {r['rows']} rows checksum {r['checksum']}, "
                      f"floor {floor['rows']} rows checksum {floor['checksum']}")
    for r in run.rows:
        if r["case"] == "floor" and r["mode"] in ("dom", "own-dom") and r["status"].startswith("ok"):
            run.check(r.get("allocations", 0) == 0,
                      f"floor {r['table']} {r['mode']}: {r.get('allocations')} heap allocations while reading rows")
    if run.args.smoke:
        for table in TABLES:
            floor = floors.get(table)
            path = os.path.join(run.args.out, f"stream-{table}.ndjson")
            if floor is not None:
                expected_rows, expected_sum = benchtables.stream_checksum(path)
                run.check(expected_rows == run.args.rows and str(expected_sum) == floor["checksum"],
                          f"floor {table}: checksum {floor['checksum']} but the stream holds {expected_sum}")


MEMORY_BASE_ROWS = 1000


def measure_memory(run, service, client_cores):
    """Peak RSS above the idle connection, streamed bound, narrow and wide, at the fetch rows and
    at the memory rows: the first rows of each table repeated by a script, so that the service
    need not hold ten million rows."""
    for table in TABLES:
        types, rows = benchtables.stream_rows(os.path.join(run.args.out, f"stream-{table}.ndjson"),
                                              limit=MEMORY_BASE_ROWS)
        for count in (run.args.rows, run.args.memory_rows):
            times = max(1, count // len(rows))
            sql = f"SELECT * FROM bench_{table} -- memory case, {count} rows"
            plan = {"match": sql, "columns": [{"name": n, "type": t} for n, t, _, _ in benchtables.TABLES[table]],
                    "rows": rows, "repeat_rows": times, "queued_seconds": 0, "running_seconds": 0}
            with service.client.script(plan):
                answer = run_json(pinned([run.args.client, "fetch", service.connection_string(RESULT_CASES[0][1]),
                                          sql, "bound", "1000"], client_cores), env=service.environment())
            status = status_of(answer)
            run.add(case="memory", table=table, mode=f"bound {count} rows", rounds=1, rows=answer.get("rows", 0),
                    wall_s=answer.get("wall_s", 0.0), wall_min_s=answer.get("wall_s", 0.0),
                    cpu_s=answer.get("cpu_s", 0.0), cpu_min_s=answer.get("cpu_s", 0.0),
                    checksum=answer.get("checksum", ""), status=status,
                    peak_above_idle_mib=round((answer.get("end_hwm_kib", 0) - answer.get("idle_hwm_kib", 0))
                                              / 1024.0, 1))
            run.check(status == "ok" and answer.get("rows") == times * len(rows),
                      f"memory {table} {count}: {status}, {answer.get('rows')} rows {answer.get('detail', '')}")


def thread_libraries(run):
    """The library measured, and the one it is compared with when --compare-lib names one."""
    libraries = [("", run.args.library)]
    if run.args.compare_lib:
        libraries.append(("compare_", run.args.compare_lib))
    return libraries


def measure_threads(run, service, client_cores):
    """The threads case on each library, in turns a round (the libraries' order reversed every
    other round), then its rows: one per function and layout, and one for the free."""
    cores = (client_cores or sorted(os.sched_getaffinity(0)))[:2]
    if len(cores) < 2:
        run.add(case="threads", table="-", mode="-", rounds=0, rows=0, wall_s=0.0, wall_min_s=0.0, cpu_s=0.0,
                cpu_min_s=0.0, checksum="", status="not measured: one CPU")
        return
    connection, env = service.connection_string(THREADS_SETTINGS), service.environment()
    libraries = thread_libraries(run)
    answers = {prefix: {"calls": [], "free": []} for prefix, _ in libraries}
    for number in range(run.args.rounds):
        print(f"threads round {number + 1} of {run.args.rounds}", flush=True)
        for prefix, library in (libraries if number % 2 == 0 else libraries[::-1]):
            answers[prefix]["calls"].append(run_json(pinned(
                [run.args.threads_client, "calls", library, connection, THREADS_QUERY, str(cores[0]), str(cores[1]),
                 str(run.args.thread_calls)], cores), env=env))
            answers[prefix]["free"].append(run_json(pinned(
                [run.args.threads_client, "free", library, connection, str(cores[0]), str(cores[1]),
                 str(FREE_CALLERS), str(run.args.free_seconds)], cores), env=env))
    run.thread_cores = cores
    summarise_threads(run, answers)


def callgrind_total(path):
    """The instructions a callgrind run collected (its totals line), or None."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(("totals:", "summary:")):
                return int(line.split()[1])
    return None


def measure_instructions(run, service):
    """Instructions per call inside each counted export (callgrind, collecting inside that export only), for
    each library and layout: one valgrind run each, the calls of the run's threads made on handles made
    before they start."""
    if not shutil.which("valgrind"):
        run.add(case="instructions", table="-", mode="-", rounds=0, rows=0, wall_s=0.0, wall_min_s=0.0,
                cpu_s=0.0, cpu_min_s=0.0, checksum="", status="not measured: no valgrind")
        return
    connection, env = service.connection_string(THREADS_SETTINGS), service.environment()
    for function in COUNTED_FUNCTIONS:
        for threads, layout in COUNTED_LAYOUTS:
            row = dict(case="instructions", table=function, mode=layout, rounds=1, rows=0, wall_s=0.0,
                       wall_min_s=0.0, cpu_s=0.0, cpu_min_s=0.0, checksum="", status="ok")
            for prefix, library in thread_libraries(run):
                out = os.path.join(run.args.out, f"callgrind-{prefix or 'library_'}{function}-{threads}.out")
                answer = run_json(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                                   "--collect-atstart=no", f"--toggle-collect={function}", run.args.threads_client,
                                   "count", library, connection, THREADS_QUERY, function, str(threads),
                                   str(run.args.counted_calls)], env=env)
                total = callgrind_total(out) if "error" not in answer and os.path.exists(out) else None
                if total is None or not answer.get("calls"):
                    row["status"] = status_of(answer) if "error" in answer else "no callgrind totals"
                    run.check(False, f"instructions {function} {layout} {library}: {row['status']} "
                                     f"{answer.get('detail', '')}")
                    continue
                row[prefix + "instructions_per_call"] = total / answer["calls"]
            run.add(**row)
            print(f"instructions {function}, {layout}: " +
                  ", ".join(f"{prefix or 'library_'}{row.get(prefix + 'instructions_per_call', 0):.1f}"
                            for prefix, _ in thread_libraries(run)), flush=True)


def judge_instructions(run):
    """Where a compare library is given: no export costs more instructions a call than in it."""
    if not run.args.compare_lib:
        return
    for row in (r for r in run.rows if r["case"] == "instructions" and "rounds" in r and r["rounds"]):
        mine, theirs = row.get("instructions_per_call"), row.get("compare_instructions_per_call")
        run.target(f"{row['table']}, {row['mode']}: instructions a call <= the compare library's",
                   f"{mine:.1f} / {theirs:.1f}" if mine and theirs else "",
                   None if not (mine and theirs) else mine <= theirs)


def answered(run, what, answers):
    """The answers without an error, and the status of the first error (each error a failed check)."""
    failed = [a for a in answers if "error" in a]
    for answer in failed:
        run.check(False, f"{what}: {status_of(answer)} {answer.get('detail', '')}")
    return [a for a in answers if "error" not in a], status_of(failed[0]) if failed else "ok"


def summarise_threads(run, answers):
    """Medians over the rounds: CPU and wall ns per call, and of each round's two-thread over
    one-thread CPU per call; the free's p50 and p99 (the highest maximum)."""
    figures, statuses = {}, {}
    for prefix, library in thread_libraries(run):
        calls, statuses[prefix, "calls"] = answered(run, f"threads {library}", answers[prefix]["calls"])
        frees, statuses[prefix, "free"] = answered(run, f"free wait {library}", answers[prefix]["free"])
        for function in THREAD_FUNCTIONS:
            for layout in (ONE_THREAD,) + TWO_THREADS:
                cases = [next(c for c in a["cases"] if c["function"] == function and c["layout"] == layout)
                         for a in calls]
                ones = [next(c for c in a["cases"] if c["function"] == function and c["layout"] == ONE_THREAD)
                        for a in calls]
                figures[prefix, function, layout] = {
                    "rounds": len(cases),
                    "cpu_ns_per_call": statistics.median(c["cpu_ns"] for c in cases) if cases else None,
                    "wall_ns_per_call": statistics.median(c["wall_ns"] for c in cases) if cases else None,
                    "two_over_one": statistics.median(c["cpu_ns"] / o["cpu_ns"] for c, o in zip(cases, ones))
                    if cases else None}
        figures[prefix, "free"] = {
            "rounds": len(frees),
            "frees": sum(a["frees"] for a in frees),
            "free_p50_us": statistics.median(a["p50_us"] for a in frees) if frees else None,
            "free_p99_us": statistics.median(a["p99_us"] for a in frees) if frees else None,
            "free_max_us": max((a["max_us"] for a in frees), default=None)}
    add_thread_rows(run, figures, statuses)


def add_thread_rows(run, figures, statuses):
    libraries = thread_libraries(run)
    empty = dict(rows=0, wall_s=0.0, wall_min_s=0.0, cpu_s=0.0, cpu_min_s=0.0, checksum="")
    for function in THREAD_FUNCTIONS:
        for layout in (ONE_THREAD,) + TWO_THREADS:
            row = dict(empty, case="threads", table=function, mode=layout,
                       rounds=figures["", function, layout]["rounds"], status=statuses["", "calls"])
            for prefix, _ in libraries:
                row.update({prefix + key: value for key, value in figures[prefix, function, layout].items()
                            if key != "rounds"})
            run.add(**row)
    row = dict(empty, case="free wait", table="SQLFreeHandle", mode=f"{FREE_CALLERS} callers on 2 cores",
               rounds=figures["", "free"]["rounds"], status=statuses["", "free"])
    for prefix, _ in libraries:
        row.update({prefix + key: value for key, value in figures[prefix, "free"].items() if key != "rounds"})
    run.add(**row)


def judge_threads(run):
    for row in (r for r in run.rows if r["case"] == "threads" and r["mode"] in TWO_THREADS):
        ratio = row.get("two_over_one")
        run.target(f"{row['table']}, {row['mode']}: CPU per call <= {TARGET_THREADS_RATIO}x one thread's",
                   f"{ratio:.2f}x" if ratio else "", None if ratio is None else ratio <= TARGET_THREADS_RATIO)
    free = next((r for r in run.rows if r["case"] == "free wait"), None)
    p99 = free.get("free_p99_us") if free else None
    run.target(f"a statement's free among {FREE_CALLERS} callers on 2 cores: p99 wall time <= {TARGET_FREE_P99_MS} ms",
               "" if p99 is None else f"{p99 / 1e3:.3f} ms", None if p99 is None else p99 <= TARGET_FREE_P99_MS * 1e3)


def ratio_target(run, text, row, floor, limit):
    """row's CPU time at most limit times the floor's; the text says which floor."""
    ratio = row["cpu_s"] / floor["cpu_s"] if row and floor and floor["cpu_s"] > 0 else None
    run.target(f"{text} <= {limit}x {FLOOR_NAMES[floor['mode'] if floor else TARGET_FLOOR]}",
               f"{ratio:.2f}x" if ratio else "", None if ratio is None else ratio <= limit)


def rate_target(run, text, mine, theirs, least=1.0):
    """mine's rows/s ahead of theirs (median wall time), by at least the factor least when it is
    above 1."""
    ratio = rate(mine["rows"], mine["wall_s"]) / rate(theirs["rows"], theirs["wall_s"]) \
        if mine and theirs and theirs["wall_s"] > 0 and mine["wall_s"] > 0 else None
    met = None if ratio is None else (ratio > 1.0 if least == 1.0 else ratio >= least)
    run.target(text, f"{ratio:.2f}x" if ratio else "", met)


def fastest_peer(run, table, mode):
    """psqlODBC's row of the mode with its faster setting for the table, or None."""
    rows = [r for r in (run.find("psqlODBC", table, f"{mode} {settings}") for settings in PEER_SETTINGS) if r]
    return min(rows, key=lambda r: r["wall_s"] / max(r["rows"], 1), default=None)


def judge_floors(run):
    """The two DOM floors measure the same work: within FLOOR_AGREEMENT of each other."""
    for table in TABLES:
        dom, own = run.find("floor", table, "dom"), run.find("floor", table, "own-dom")
        ratio = own["cpu_s"] / dom["cpu_s"] if dom and own and dom["cpu_s"] > 0 else None
        run.target(f"floors {table}: own-DOM floor within {FLOOR_AGREEMENT:.0%} of the DOM floor (CPU)",
                   f"{ratio:.3f}x" if ratio else "", None if ratio is None else abs(ratio - 1.0) <= FLOOR_AGREEMENT)


def judge_targets(run):
    floors = {t: run.find("floor", t, TARGET_FLOOR) for t in TABLES}
    judge_floors(run)
    for table in TABLES:
        ratio_target(run, f"streamed bound {table}: CPU", run.find("streamed", table, "bound"), floors[table],
                     TARGET_STREAMED_RATIO[table])
    for table in TABLES:
        ratio_target(run, f"SQLGetData {table}: CPU", run.find("streamed", table, "getdata"), floors[table],
                     TARGET_GETDATA_RATIO[table])
    for case in ("paged", "prefetched"):
        for table in TABLES:
            ratio_target(run, f"{case} bound {table} (pages rendered): CPU", run.find(case, table, "bound"),
                         floors[table], TARGET_PAGED_RATIO)
    first = run.find("first", "-", next((r["mode"] for r in run.rows if r["case"] == "first"), ""))
    figure = first["first_query_cpu_ms"] if first else None
    run.target(f"first query of a new process: CPU <= {TARGET_FIRST_QUERY_CPU_MS} ms",
               "" if figure is None else f"{figure:.2f} ms (connect {first['connect_cpu_ms']:.2f} ms)",
               None if figure is None else figure <= TARGET_FIRST_QUERY_CPU_MS)
    for case, mode in (("streamed", "bound"), ("streamed", "getdata"), ("paged", "bound"), ("prefetched", "bound")):
        for table in TABLES:
            peer = fastest_peer(run, table, mode)
            rate_target(run, f"{case} {mode} {table}: rows/s ahead of psqlODBC {mode}"
                             f"{' (' + peer['mode'].split(' ', 1)[1] + ')' if peer else ''}",
                        run.find(case, table, mode), peer)
    rate_target(run, f"pyodbc fetchall: rows/s >= {TARGET_PYODBC_RATIO}x psqlODBC's through pyodbc ({PEER_SETTINGS[0]})",
                run.find("pyodbc divero", "narrow", "fetchall"), run.find("pyodbc psqlODBC", "narrow", "fetchall"),
                TARGET_PYODBC_RATIO)
    for table in TABLES:
        small = run.find("memory", table, f"bound {run.args.rows} rows")
        large = run.find("memory", table, f"bound {run.args.memory_rows} rows")
        for count, row in ((run.args.rows, small), (run.args.memory_rows, large)):
            peak = row["peak_above_idle_mib"] if row else None
            run.target(f"peak RSS above idle, streamed {table} {count} rows < {TARGET_MEMORY_MIB[table]} MiB",
                       f"{peak} MiB", None if peak is None else peak < TARGET_MEMORY_MIB[table])
        a, b = (small["peak_above_idle_mib"], large["peak_above_idle_mib"]) if small and large else (None, None)
        run.target(f"peak RSS, streamed {table}: {run.args.memory_rows} rows within {TARGET_MEMORY_GROWTH:.0%} "
                   f"of {run.args.rows} rows", f"{b / max(a, 0.1):.2f}x ({a} / {b} MiB)" if a is not None else "",
                   None if a is None else abs(b - a) <= TARGET_MEMORY_GROWTH * max(a, 1.0))


def print_table(run, pinning):
    fetched = [r for r in run.rows if r["case"] not in ("threads", "free wait", "instructions")]
    if fetched:
        print_fetched(run, fetched, pinning)
    print_threads(run)
    print_instructions(run)
    if run.targets and not run.args.smoke:
        print("\ntargets (each CPU ratio names its floor; rows/s from median wall time; two client cores):")
        for text, figure, met in run.targets:
            verdict = "not measured" if met is None else ("met" if met else "MISSED")
            print(f"  {text:<96} {figure:<34} {verdict}")


def print_fetched(run, rows, pinning):
    print(f"\nfetch benchmark, {run.args.rows} rows, rowset 1000, {run.args.rounds} rounds; {pinning}")
    print(f"host: {host_description()}; library: {os.path.abspath(run.args.library)}")
    print("wall and cpu: median (min) over the rounds; rows/s from the median wall time; cpu/dom, cpu/own and "
          "cpu/sax: median CPU time over that of the DOM floor (RapidJSON document, Parse of each NUL-terminated "
          "line; the targets' floor), the own-DOM floor (a second document reader) and the SAX floor")
    print(f"{'case':<16}{'table':<7}{'mode':<40}{'rows':>9}{'wall s':>16}{'cpu s':>16}{'rows/s':>12}"
          f"{'ns/row':>8}{'cpu/dom':>8}{'cpu/own':>8}{'cpu/sax':>8}  status")
    floors = {(r["table"], r["mode"]): r for r in run.rows if r["case"] == "floor"}

    def ratio(r, variant):
        floor = floors.get((r["table"], variant))
        if floor and floor["cpu_s"] > 0 and r["cpu_s"] > 0 and r["rows"] == floor["rows"]:
            return f"{r['cpu_s'] / floor['cpu_s']:.2f}"
        return ""
    for r in rows:
        per_second = f"{rate(r['rows'], r['wall_s']):,.0f}" if r["rows"] else ""
        per_row = f"{r['cpu_s'] / r['rows'] * 1e9:.0f}" if r["rows"] and r["cpu_s"] else ""
        wall = f"{r['wall_s']:.3f} ({r['wall_min_s']:.3f})"
        cpu = f"{r['cpu_s']:.3f} ({r['cpu_min_s']:.3f})" if r["cpu_s"] else ""
        extra = f"  peak+{r['peak_above_idle_mib']} MiB" if "peak_above_idle_mib" in r else ""
        if "allocations" in r:
            extra += f"  {r['allocations']} allocations"
        if "connect_cpu_ms" in r:
            extra += (f"  cpu ms: connect {r['connect_cpu_ms']:.2f}, first query {r['first_query_cpu_ms']:.2f}, "
                      f"next query {r['next_query_cpu_ms']:.2f}")
        print(f"{r['case']:<16}{r['table']:<7}{r['mode']:<40}{r['rows']:>9}{wall:>16}{cpu:>16}{per_second:>12}"
              f"{per_row:>8}{ratio(r, 'dom'):>8}{ratio(r, 'own-dom'):>8}{ratio(r, 'sax'):>8}  {r['status']}{extra}")


def print_instructions(run):
    """The instructions case: a column for each library, and the ratio of the two."""
    rows = [r for r in run.rows if r["case"] == "instructions" and r["table"] != "-"]
    if not rows:
        return
    libraries = thread_libraries(run)
    print(f"\ninstructions inside the export per call (callgrind, --toggle-collect on the export), the driver "
          f"loaded directly, {run.args.counted_calls} calls a thread")
    for prefix, library in libraries:
        print(f"  {'compare' if prefix else 'library'}: {os.path.abspath(library)}")
    columns = "".join(f"{prefix + 'instr/call':>22}" for prefix, _ in libraries)
    print(f"{'function':<20}{'layout':<32}{columns}{'new/old' if len(libraries) > 1 else '':>9}  status")
    for r in rows:
        figures = "".join(f"{format(r[prefix + 'instructions_per_call'], '.1f') if prefix + 'instructions_per_call' in r else '':>22}"
                          for prefix, _ in libraries)
        mine, theirs = r.get("instructions_per_call"), r.get("compare_instructions_per_call")
        ratio = f"{mine / theirs:.3f}" if mine and theirs else ""
        print(f"{r['table']:<20}{r['mode']:<32}{figures}{ratio:>9}  {r['status']}")


def print_threads(run):
    """The threads case: a column of figures for each library, and the ratio of the two."""
    rows = [r for r in run.rows if r["case"] in ("threads", "free wait") and "rounds" in r]
    if not rows:
        return
    libraries = thread_libraries(run)
    print(f"\nthreads, the driver loaded directly (no driver manager), {run.args.thread_calls} calls a thread, "
          f"threads on cores {getattr(run, 'thread_cores', '-')}; {run.args.rounds} rounds: CPU ns per call "
          f"(median), two/one: two threads' CPU per call over one thread's (median of the rounds' ratios)")
    for prefix, library in libraries:
        print(f"  {'compare' if prefix else 'library'}: {os.path.abspath(library)}")
    columns = "".join(f"{prefix + 'ns/call':>18}{prefix + 'two/one':>18}" for prefix, _ in libraries)
    compared = len(libraries) > 1
    print(f"{'function':<16}{'layout':<32}{columns}{'new/old' if compared else '':>9}  status")

    def number(value, form):
        return "" if value is None else format(value, form)
    for r in (r for r in rows if r["case"] == "threads"):
        figures = "".join(f"{number(r.get(prefix + 'cpu_ns_per_call'), '.1f'):>18}"
                          f"{number(r.get(prefix + 'two_over_one'), '.2f'):>18}" for prefix, _ in libraries)
        mine, theirs = r.get("cpu_ns_per_call"), r.get("compare_cpu_ns_per_call")
        new_over_old = number(mine / theirs, ".2f") if mine and theirs else ""
        print(f"{r['table']:<16}{r['mode']:<32}{figures}{new_over_old:>9}  {r['status']}")
    for r in (r for r in rows if r["case"] == "free wait"):
        print(f"\nwall time of {r['table']}(SQL_HANDLE_STMT) of a statement just allocated, {r['mode']}, "
              f"{run.args.free_seconds} s a round; p50 and p99: median of the rounds', max: the highest")
        for prefix, library in libraries:
            p50, p99, most = (number(r.get(prefix + key), ".1f")
                              for key in ("free_p50_us", "free_p99_us", "free_max_us"))
            print(f"  {'compare' if prefix else 'library'}: p50 {p50} us, p99 {p99} us, max {most} us "
                  f"over {r.get(prefix + 'frees')} frees  {r['status']}")


def write_csv(run, path):
    fields = ["case", "table", "mode", "rounds", "rows", "wall_s", "wall_min_s", "cpu_s", "cpu_min_s", "rows_per_s",
              "checksum", "status", "peak_above_idle_mib", "allocations", "connect_cpu_ms", "first_query_cpu_ms",
              "next_query_cpu_ms"]
    fields += [prefix + key for prefix, _ in thread_libraries(run)
               for key in ("cpu_ns_per_call", "wall_ns_per_call", "two_over_one", "frees", "free_p50_us",
                           "free_p99_us", "free_max_us", "instructions_per_call")]
    with open(path, "w", newline="", encoding="utf-8") as f:
        writer = csv.DictWriter(f, fieldnames=fields, extrasaction="ignore")
        writer.writeheader()
        for r in run.rows:
            writer.writerow(dict(r, rows_per_s=round(rate(r["rows"], r["wall_s"]))))


def write_chart(csv_path, png_path):
    """The chart is drawn by the system's Python, whose matplotlib comes from the distribution."""
    if not os.path.exists(SYSTEM_PYTHON):
        return f"no {SYSTEM_PYTHON}"
    done = subprocess.run([SYSTEM_PYTHON, os.path.join(HERE, "chart.py"), csv_path, png_path],
                          capture_output=True, text=True, timeout=120)
    return "ok" if done.returncode == 0 else (done.stderr.strip().splitlines() or ["failed"])[-1]


def guarded(run, what, measure, *arguments):
    """Runs one part of the benchmark; a failure of the service or a program is recorded as a row
    and the other parts still run."""
    try:
        return measure(*arguments)
    except Exception as error:  # recorded in the table and, in a smoke run, fails it
        detail = f"{error!r} {getattr(error, 'stderr', '') or ''}".strip()
        run.add(case=what, table="-", mode="-", rounds=0, rows=0, wall_s=0.0, wall_min_s=0.0, cpu_s=0.0,
                cpu_min_s=0.0, checksum="", status=f"failed: {detail}"[-300:])
        run.check(False, f"{what}: {detail}")
        return None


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
    parser.add_argument("--memory-rows", type=int, default=10_000_000)  # a multiple of 1,000
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--connects", type=int, default=50)
    parser.add_argument("--cases", default="floor,connect,first,divero,memory,peer,pyodbc,threads,instructions")
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--thread-calls", type=int, default=1_000_000)
    parser.add_argument("--free-seconds", type=float, default=2.0)
    parser.add_argument("--counted-calls", type=int, default=20_000)
    parser.add_argument("--compare-lib", help="a second build of the library, for the threads and instructions cases")
    args = parser.parse_args()
    args.cases = set(args.cases.split(","))
    args.rounds = max(1, args.rounds)
    args.client = os.path.join(args.build_dir, "bench", "fetch_bench")
    args.floor = os.path.join(args.build_dir, "bench", "fetch_floor")
    args.library = os.path.join(args.build_dir, "libdiveroodbc.so")
    args.threads_client = os.path.join(args.build_dir, "bench", "threads_bench")
    return args


def prepare(run, service):
    """The result streams in files for the floors; every stream response and result page rendered."""
    streams = {}
    for table in TABLES:
        sql = f"SELECT * FROM bench_{table}"
        streams[table], seconds = service.read_stream(sql, os.path.join(run.args.out, f"stream-{table}.ndjson"))
        run.add(case="service", table=table, mode="stream, plain client", rounds=1, rows=run.args.rows,
                wall_s=seconds, wall_min_s=seconds, cpu_s=0.0, cpu_min_s=0.0, checksum="", status="ok")
        if "divero" in run.args.cases:
            seconds = service.render_pages(sql)
            run.add(case="service", table=table, mode="pages rendered, plain client", rounds=1, rows=run.args.rows,
                    wall_s=seconds, wall_min_s=seconds, cpu_s=0.0, cpu_min_s=0.0, checksum="", status="ok")
    return streams


def measure_all(run, service, streams, peer, client_cores):
    cases = floor_cases(run, streams, client_cores) if "floor" in run.args.cases else []
    connect = connect_case(run, service, client_cores) if "connect" in run.args.cases else None
    firsts = first_cases(run, service, peer, client_cores) if "first" in run.args.cases else []
    if "divero" in run.args.cases:
        cases += driver_cases(run, service, client_cores)
    if peer is not None:
        cases += peer_cases(run, peer, client_cores)
    if "pyodbc" in run.args.cases:
        cases += pyodbc_cases(run, service, peer, client_cores)
    measure_rounds(run, cases + ([connect] if connect else []) + firsts)
    for case in cases:
        summary(run, case)
    if connect:
        summarise_connect(run, connect)
    for case in firsts:
        summarise_first(run, case)
    check_values(run)


def start_peer(run, stack, streams, cores):
    """The PostgreSQL peer with the same rows, or None where it is not wanted or cannot run."""
    if "peer" not in run.args.cases:
        return None
    missing = benchpeer.Peer.missing()
    if missing:
        run.add(case="psqlODBC", table="-", mode="-", rounds=0, rows=0, wall_s=0.0, wall_min_s=0.0, cpu_s=0.0,
                cpu_min_s=0.0, checksum="", status=missing)
        return None
    return guarded(run, "psqlODBC", stack.enter_context, benchpeer.Peer(os.path.join(run.args.out, "pg"), streams,
                                                                        cores))


def main():
    args = parse_arguments()
    clear_previous_run(args.out)
    run = Run(args)
    client_cores, service_cores = split_cores()
    pinning = (f"client on cores {client_cores}, services on cores {service_cores}" if client_cores
               else "not pinned (taskset or cores missing)")
    reads_rows = bool(args.cases & ROW_CASES)
    tables = {table: args.rows if reads_rows else FEW_ROWS for table in TABLES}
    with contextlib.ExitStack() as stack:
        service = stack.enter_context(benchservice.BenchService(args, tables, service_cores))
        streams = prepare(run, service) if reads_rows else {}
        if args.cases - SIDE_CASES:
            with contextlib.ExitStack() as peer_stack:
                peer = start_peer(run, peer_stack, streams, service_cores)
                guarded(run, "rounds", measure_all, run, service, streams, peer, client_cores)
        if "memory" in args.cases:
            guarded(run, "memory", measure_memory, run, service, client_cores)
        if "threads" in args.cases:
            guarded(run, "threads", measure_threads, run, service, client_cores)
        if "instructions" in args.cases:
            guarded(run, "instructions", measure_instructions, run, service)
    if not args.smoke:
        # A run of the threads or instructions case alone lists its own targets only.
        if args.cases - SIDE_CASES:
            judge_targets(run)
        if "threads" in args.cases:
            judge_threads(run)
        if "instructions" in args.cases:
            judge_instructions(run)
    print_table(run, pinning)
    csv_path = os.path.join(args.out, "results.csv")
    write_csv(run, csv_path)
    print(f"\nwrote {csv_path}; chart: {write_chart(csv_path, os.path.join(args.out, 'results.png'))}")
    if run.failures:
        print("\nchecks that did not hold:\n  " + "\n  ".join(run.failures))
    return 1 if (args.smoke and run.failures) else 0


if __name__ == "__main__":
    sys.exit(main())

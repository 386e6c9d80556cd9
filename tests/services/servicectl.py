#!/usr/bin/env python3
"""Start and stop a local service for a CTest fixture.

start (--dir D | --fixture F) [--timeout S] [--skip-if-missing] -- COMMAND...
    "{port}" in COMMAND is replaced by a free loopback port, and the service is
    ready once that port accepts connections; servicectl then writes
    D/ports.json itself. "{dir}" is replaced by D; a service given no "{port}"
    is ready once it has written D/ports.json. The process id goes to D/pid and
    the service's output to D/service.log. --skip-if-missing: when COMMAND's
    program is not installed, exit 77 (CTest's skip) and leave no D/ports.json.
stop (--dir D | --fixture F)
    Ends the service's process group and waits for it.

--fixture F: the folder is $DIVERO_SERVICES_DIR/F, where ctest names a folder
of each run, SERVICES/ctest-<its process id> (see cmake/DiveroTesting.cmake):
two runs in one build folder never stop each other's services. A start also
stops the services of runs whose ctest has ended (killed before its cleanup)
and removes their folders.
"""
import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

SKIPPED = 77


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def stop(directory):
    pid_file = os.path.join(directory, "pid")
    try:
        with open(pid_file) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    try:
        os.killpg(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            os.killpg(pid, 0)
        except ProcessLookupError:
            break
        time.sleep(0.1)
    else:
        try:
            os.killpg(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    try:
        os.remove(pid_file)
    except OSError:
        pass
    return 0


RUN_PREFIX = "ctest-"


def is_running(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def fixture_directory(fixture):
    run = os.environ.get("DIVERO_SERVICES_DIR")
    if not run:
        sys.exit("DIVERO_SERVICES_DIR is not set: ctest sets it for each run (or give --dir)")
    return os.path.join(run, fixture)


def remove_ended_runs(run):
    """Stops and removes what runs of ctest beside this one left when they ended without cleaning up."""
    parent = os.path.dirname(os.path.abspath(run))
    try:
        names = os.listdir(parent)
    except OSError:
        return
    for name in names:
        folder = os.path.join(parent, name)
        if (not name.startswith(RUN_PREFIX) or not name[len(RUN_PREFIX):].isdigit()
                or os.path.abspath(folder) == os.path.abspath(run)
                or is_running(int(name[len(RUN_PREFIX):]))):
            continue
        try:
            fixtures = os.listdir(folder)
        except OSError:
            continue
        for fixture in fixtures:
            stop(os.path.join(folder, fixture))
        shutil.rmtree(folder, ignore_errors=True)


def start(directory, timeout, command, skip_if_missing=False):
    stop(directory)
    if os.path.isdir(directory):
        shutil.rmtree(directory)
    if skip_if_missing and not shutil.which(command[0]):
        print(f"{command[0]} is not installed: skipped")
        return SKIPPED
    os.makedirs(directory)
    port = None
    if any("{port}" in part for part in command):
        port = free_port()
    command = [part.replace("{port}", str(port)).replace("{dir}", directory)
               for part in command]
    log = open(os.path.join(directory, "service.log"), "wb")
    proc = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, start_new_session=True,
                            cwd=directory)
    with open(os.path.join(directory, "pid"), "w") as f:
        f.write(str(proc.pid))
    ports_file = os.path.join(directory, "ports.json")
    deadline = time.time() + timeout
    while time.time() < deadline:
        if proc.poll() is not None:
            break
        if port is not None and port_open(port):
            with open(ports_file, "w") as f:
                json.dump({"port": port}, f)
            print(f"service ready on 127.0.0.1:{port}")
            return 0
        if port is None and os.path.exists(ports_file):
            print("service ready:", open(ports_file).read())
            return 0
        time.sleep(0.1)
    print("service did not become ready:", " ".join(command), file=sys.stderr)
    log.flush()
    with open(os.path.join(directory, "service.log"), "rb") as f:
        sys.stderr.write(f.read().decode("utf-8", "replace")[-4000:])
    stop(directory)
    return 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=["start", "stop"])
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--dir")
    where.add_argument("--fixture")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--skip-if-missing", action="store_true")
    argv = sys.argv[1:]
    command = []
    if "--" in argv:
        at = argv.index("--")
        argv, command = argv[:at], argv[at + 1:]
    args = parser.parse_args(argv)
    directory = args.dir or fixture_directory(args.fixture)
    if args.action == "start":
        if not command:
            parser.error("start needs a command")
        if args.fixture:
            remove_ended_runs(os.path.dirname(directory))
        return start(directory, args.timeout, command, args.skip_if_missing)
    return stop(directory)


if __name__ == "__main__":
    sys.exit(main())

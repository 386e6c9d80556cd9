"""Running the benchmark's programs and reading their one-line JSON answers."""
import json
import os
import shutil
import subprocess


def pinned(command, cores):
    """The command run on the given cores, where taskset exists and cores are given."""
    if not cores or not shutil.which("taskset"):
        return command
    return ["taskset", "-c", ",".join(str(c) for c in cores)] + command


def split_cores():
    """Cores for the client and cores for the services, apart, or (None, None) where the machine
    has too few or taskset is missing."""
    cores = sorted(os.sched_getaffinity(0))
    if len(cores) < 4 or not shutil.which("taskset"):
        return None, None
    return cores[:2], cores[2:4]


def host_description():
    """The CPU model and the cores of the machine, as /proc/cpuinfo gives them: the first query's
    CPU time and the floors' agreement differ from host to host."""
    models, cores = [], set()
    physical = None
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                key, _, value = (part.strip() for part in line.partition(":"))
                if key == "model name" and value not in models:
                    models.append(value)
                elif key == "physical id":
                    physical = value
                elif key == "core id":
                    cores.add((physical, value))
    except OSError:
        pass
    logical = os.cpu_count()
    return (f"{' / '.join(models) or 'CPU model unknown'}, {len(cores) or logical} cores, "
            f"{logical} logical CPUs")


def run_json(command, env=None, timeout=3600):
    """Runs a benchmark program; its last output line is one JSON object."""
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout)
    lines = [line for line in done.stdout.splitlines() if line.startswith("{")]
    if not lines:
        return {"error": (done.stderr or done.stdout).strip()[-400:] or f"exit {done.returncode}"}
    answer = json.loads(lines[-1])
    if done.returncode != 0 and "error" not in answer:
        answer["error"] = f"exit {done.returncode}"
    if "error" in answer and done.stderr:
        answer["detail"] = done.stderr.strip()[-400:]
    return answer


def rate(rows, seconds):
    return rows / seconds if seconds > 0 else 0.0

#!/usr/bin/env python3
"""After make test: one line on the tests that did not run because moto_server is not installed.

  skipped-peers.py JUNIT_FILE      (run in the build folder, after ctest --output-junit JUNIT_FILE)

The tests labelled "moto" compare the suite's own STS, Glue and instance-metadata peer with
moto_server; without it they report themselves skipped, and this says so once, with the command
that gets it.
"""
import json
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

GET_MOTO = "pipx install 'moto[server]'"


def labelled(label):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], capture_output=True, text=True, check=True)
    names = set()
    for test in json.loads(listing.stdout).get("tests", []):
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS" and label in prop.get("value", []):
                names.add(test["name"])
    return names


def main(junit):
    try:
        cases = ElementTree.parse(junit).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError):
        return 0
    skipped = {case.get("name") for case in cases if case.find("skipped") is not None}
    missing = sorted(skipped & labelled("moto"))
    if missing:
        tests = "1 test" if len(missing) == 1 else f"{len(missing)} tests"
        print(f"make test: {tests} did not run (skipped, not passed) because moto_server is not installed: "
              f"{', '.join(missing)}, checking the suite's own AWS peer against moto; "
              f"to run {'it' if len(missing) == 1 else 'them'}: {GET_MOTO} (pipx: apt-get install pipx)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

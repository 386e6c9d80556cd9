#!/usr/bin/env python3
"""After a failed make test: the end of each failed test's output, where a CI log's tail shows it.

  failed-tests.py JUNIT_FILE [LINES]   (after ctest --output-junit JUNIT_FILE; LINES: 60 by default)

ctest prints a failed test's output where the test ended, often thousands of lines above the summary;
a log that keeps only its last lines loses it. The lines that name the failure (gtest's "Failure",
the figures a timing test prints) are at the output's end, so the last LINES of each are printed again.
"""
import sys
import xml.etree.ElementTree as ElementTree


def main(junit, lines):
    try:
        cases = ElementTree.parse(junit).getroot().iter("testcase")
    except (OSError, ElementTree.ParseError):
        return 0
    for case in cases:
        if case.get("status") != "fail" and case.find("failure") is None:
            continue
        output = case.findtext("system-out") or ""
        tail = output.rstrip("\n").split("\n")[-lines:]
        print(f"---- the end of {case.get('name')}'s output ({case.get('time')} s) ----")
        for line in tail:
            print(f"  {line[:400]}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 60))

#!/usr/bin/env python3
"""libdiveroodbc.so exports exactly the global symbols of its version script."""
import re
import subprocess
import sys


def main():
    library, version_script = sys.argv[1], sys.argv[2]
    with open(version_script) as f:
        text = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
    match = re.search(r"global:(.*?)(local:|\})", text, flags=re.S)
    wanted = set(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", match.group(1))) if match else set()
    out = subprocess.run(["nm", "-D", "--defined-only", library],
                         check=True, capture_output=True, text=True).stdout
    exported = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "TDBRVWiu" and parts[1].isupper():
            exported.add(parts[2].split("@")[0])
    extra = sorted(exported - wanted)
    missing = sorted(wanted - exported)
    for name in extra:
        print("exported but not an entry point:", name)
    for name in missing:
        print("entry point not exported:", name)
    print(f"{len(exported)} symbols exported")
    return 1 if extra or missing else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Adds a message to an en-US message file, safely when several people edit it.

add-message.py FILE COMPONENT_ID KEY NATIVE_CODE PARAMS TEXT
FILE is a base name such as ODBCMessages (messages/en-US/<FILE>.xml). The Error
goes into the Package with ID COMPONENT_ID (created when missing); a key that
the package already holds is left as it is.
"""
import fcntl
import os
import sys
from xml.sax.saxutils import escape, quoteattr

TEMPLATE = '<?xml version="1.0" encoding="utf-8"?>\n<Messages>\n</Messages>\n'


def main():
    if len(sys.argv) != 7:
        print(__doc__)
        return 2
    base, component, key, code, params, text = sys.argv[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    path = os.path.join(root, "messages", "en-US", f"{base}.xml")
    lock = open(path + ".lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    try:
        content = open(path, encoding="utf-8").read() if os.path.exists(path) else TEMPLATE
        marker = f' ID="{component}">'
        at = content.find(marker)
        if at < 0:
            insert = content.rfind("</Messages>")
            content = (content[:insert] +
                       f'  <Package DefaultComponent="{base}" ID="{component}">\n  </Package>\n' +
                       content[insert:])
            at = content.find(marker)
        end = content.rfind("\n", at, content.find("</Package>", at)) + 1
        if f"Key={quoteattr(key)}" in content[at:end]:
            return 0
        line = (f'    <Error Key={quoteattr(key)} NativeErrorCode="{int(code)}" '
                f'Params="{int(params)}">{escape(text)}</Error>\n')
        content = content[:end] + line + content[end:]
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            f.write(content)
        os.replace(tmp, path)
    finally:
        fcntl.flock(lock, fcntl.LOCK_UN)
    return 0


if __name__ == "__main__":
    sys.exit(main())

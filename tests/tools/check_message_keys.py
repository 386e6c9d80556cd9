#!/usr/bin/env python3
"""Every message key the sources use exists in an en-US message file.

Keys are written in the sources as MSG_KEY("Key"). Each messages/en-US/*.xml
must parse, every Error must carry Key and NativeErrorCode, and a key must not
repeat inside one package. A key of a data source component must be in that
component's own file, which the driver registers under the component's id.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

SOURCE_DIRS = ["Include", "Support", "Tools", "DSI", "ServiceClients", "DriverSupport",
               "DriverIamSupport", "Divero", "ODBC", "Conversion", "Bulk", "AwsCore"]
KEY_USE = re.compile(r'\bMSG_KEY\s*\(\s*"([^"\\]*)"\s*\)')
# Key prefix (with prefixes it must not have) -> the only file that may hold it.
OWN_FILES = [
    ("AO", (), "AOMessages"),
    ("DS", ("DSI",), "DSMessages"),
    ("IAM", (), "DSIamMessages"),
]


def own_file(key):
    for prefix, excluded, base in OWN_FILES:
        if key.startswith(prefix) and not key.startswith(excluded):
            return base
    return None


def message_keys(messages_dir):
    keys = {}
    problems = []
    for name in sorted(os.listdir(messages_dir)):
        if not name.endswith(".xml"):
            continue
        path = os.path.join(messages_dir, name)
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError as e:
            problems.append(f"{name}: not well-formed: {e}")
            continue
        if root.tag != "Messages" or root.find("Package") is None:
            problems.append(f"{name}: needs a Messages root with at least one Package")
        for package in root.iter("Package"):
            seen = set()
            for error in package.iter("Error"):
                key = error.get("Key")
                if key is None or error.get("NativeErrorCode") is None:
                    problems.append(f"{name}: Error without Key or NativeErrorCode")
                    continue
                if key in seen:
                    problems.append(f"{name}: key {key} repeats in package {package.get('ID')}")
                seen.add(key)
                keys.setdefault(key, set()).add(name[:-len(".xml")])
    return keys, problems


def used_keys(root):
    uses = {}
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".hpp", ".cpp", ".c", ".inc", ".def")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for key in KEY_USE.findall(f.read()):
                        uses.setdefault(key, os.path.relpath(path, root))
    return uses


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    keys, problems = message_keys(os.path.join(root, "messages", "en-US"))
    for key, where in sorted(used_keys(root).items()):
        if key not in keys:
            problems.append(f"{where}: message key {key} is in no en-US message file")
        elif own_file(key) and own_file(key) not in keys[key]:
            problems.append(f"{where}: message key {key} belongs in en-US/{own_file(key)}.xml")
    for p in problems:
        print(p)
    print(f"message keys: {len(keys)} defined, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

"""The service's credentials.json as tests change it: read, changed and renamed into place under one lock,
since tests running in parallel share the file. Standard library only, so that the end-to-end tests, which
run with Debian's interpreter, share it too."""
import fcntl
import json
import os
import uuid


def change_registered_keys(path, change):
    """Replaces the keys listed in the file at path with change(listed)."""
    with open(path + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            with open(path, encoding="utf-8") as f:
                listed = json.load(f)
        except FileNotFoundError:
            listed = []
        temporary = f"{path}.{uuid.uuid4()}.tmp"
        with open(temporary, "w", encoding="utf-8") as f:
            json.dump(change(listed), f)
        os.replace(temporary, path)

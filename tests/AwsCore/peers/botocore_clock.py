"""Holds botocore's signing clock at a given time, for every botocore the peers meet.

Current botocore reads the time through botocore.auth.get_current_datetime(); older ones, such as
Debian 12's 1.29, call datetime.datetime.utcnow() in botocore.auth.
"""
import contextlib
import datetime
import types
from unittest import mock

import botocore.auth


@contextlib.contextmanager
def signing_time(when):
    """Signatures made inside the block carry the naive UTC datetime `when`."""
    if hasattr(botocore.auth, "get_current_datetime"):
        with mock.patch.object(botocore.auth, "get_current_datetime", return_value=when):
            yield
        return

    class FixedClock(datetime.datetime):
        @classmethod
        def utcnow(cls):
            return when

    # Only botocore.auth's view of the datetime module changes, not the module itself.
    with mock.patch.object(botocore.auth, "datetime", types.SimpleNamespace(datetime=FixedClock)):
        yield

"""Compact JSON text of answers, with timestamps as plain or exponent-form numbers."""
import decimal
import json
import re

_EXPONENT_MARK = "\x00exponent:"
_MARKED = re.compile(r'"\\u0000exponent:([^"\\]*)\\u0000"')


class Timestamp:
    """Seconds since the epoch, written with millisecond precision."""

    def __init__(self, seconds):
        self.seconds = round(seconds, 3)


def exponent_text(seconds):
    """1797057589.487 as "1.797057589487E9", a form the service also sends."""
    return format(decimal.Decimal(repr(seconds)).normalize(), "E").replace("E+", "E")


def compact(value, exponent_times=False):
    def encode(item):
        if not isinstance(item, Timestamp):
            raise TypeError(f"{type(item).__name__} is not JSON serialisable")
        if exponent_times:
            return _EXPONENT_MARK + exponent_text(item.seconds) + "\x00"
        return item.seconds

    text = json.dumps(value, separators=(",", ":"), ensure_ascii=False, default=encode)
    # json writes numbers only in its own form, so the marked strings become bare numbers here.
    return _MARKED.sub(r"\1", text) if exponent_times else text

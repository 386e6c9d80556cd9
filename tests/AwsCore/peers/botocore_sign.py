#!/usr/bin/env python3
"""Signs a request described by a JSON file with botocore's SigV4Auth at a fixed time.

Prints the Authorization header botocore computes, and on a second line "payload-hash-ok" when the request's
x-amz-content-sha256 header (if any) is the SHA-256 of its body.
"""
import datetime
import hashlib
import json
import sys
import botocore.auth
import botocore.awsrequest
import botocore.credentials

from botocore_clock import signing_time


def main(path):
    with open(path, encoding="utf-8") as source:
        description = json.load(source)
    body = description["body"].encode("utf-8")
    headers = dict(description["headers"])
    request = botocore.awsrequest.AWSRequest(method=description["method"], url=description["url"], headers=headers, data=body)
    if not description.get("sign_body", True) and description["url"].startswith("https"):
        request.context["payload_signing_enabled"] = False
    credentials = botocore.credentials.Credentials(description["access_key"], description["secret_key"], description.get("token") or None)
    signer = botocore.auth.SigV4Auth(credentials, description["service"], description["region"])
    when = datetime.datetime.strptime(description["amz_date"], "%Y%m%dT%H%M%SZ")
    with signing_time(when):
        signer.add_auth(request)
    print(request.headers["Authorization"])
    content_hash = headers.get("x-amz-content-sha256")
    ok = content_hash in (None, "UNSIGNED-PAYLOAD") or content_hash == hashlib.sha256(body).hexdigest()
    print("payload-hash-ok" if ok else "payload-hash-wrong")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

"""Signature Version 4 checking, as an AWS endpoint does it."""
import collections
import datetime
import hashlib
import hmac
import re
import urllib.parse

ALGORITHM = "AWS4-HMAC-SHA256"
MAX_SKEW = datetime.timedelta(minutes=15)
UNSIGNED_PAYLOAD = "UNSIGNED-PAYLOAD"
_INVALID_TOKEN = "The security token included in the request is invalid."

# A known key: its secret, the session token a temporary key must carry (None for a long-term
# key), and whether a temporary key has run out.
Key = collections.namedtuple("Key", "secret session_token expired", defaults=(None, False))


class AuthError(Exception):
    """A refused request: the error name and message that the endpoint answers."""

    def __init__(self, name, message):
        super().__init__(message)
        self.name = name
        self.message = message


def _sha256_hex(data):
    return hashlib.sha256(data).hexdigest()


def _hmac(key, text):
    return hmac.new(key, text.encode("utf-8"), hashlib.sha256).digest()


def _encode(text):
    return urllib.parse.quote(text, safe="-_.~")


def canonical_query(query):
    pairs = urllib.parse.parse_qsl(query, keep_blank_values=True)
    encoded = sorted((_encode(k), _encode(v)) for k, v in pairs)
    return "&".join(f"{k}={v}" for k, v in encoded)


def _canonical_uris(raw_path):
    """Clients differ in how often they escape the path; accept each form."""
    path = raw_path or "/"
    forms = [path,
             urllib.parse.quote(urllib.parse.unquote(path), safe="/~"),
             urllib.parse.quote(path, safe="/~")]
    unique = []
    for form in forms:
        if form not in unique:
            unique.append(form)
    return unique


def _parse_authorization(value):
    if not value.startswith(ALGORITHM + " "):
        raise AuthError("IncompleteSignatureException",
                        "Authorization header requires the " + ALGORITHM + " algorithm.")
    fields = {}
    for part in value[len(ALGORITHM) + 1:].split(","):
        key, sep, val = part.strip().partition("=")
        if sep:
            fields[key] = val
    missing = [k for k in ("Credential", "SignedHeaders", "Signature") if k not in fields]
    if missing:
        raise AuthError("IncompleteSignatureException",
                        "Authorization header requires '" + "', '".join(missing) +
                        "' parameter(s). Authorization=" + value)
    return fields


def _check_signing_time(amz_date, scope_date, now):
    try:
        signed_at = datetime.datetime.strptime(amz_date, "%Y%m%dT%H%M%SZ").replace(
            tzinfo=datetime.timezone.utc)
    except ValueError:
        raise AuthError("IncompleteSignatureException",
                        "Authorization header requires existence of either a 'X-Amz-Date' "
                        "or a 'Date' header.") from None
    if amz_date[:8] != scope_date:
        raise AuthError("InvalidSignatureException",
                        "Date in Credential scope does not match YYYYMMDD from ISO-8601 version "
                        "of date from HTTP.")
    if signed_at < now - MAX_SKEW:
        raise AuthError("InvalidSignatureException",
                        f"Signature expired: {amz_date} is now earlier than "
                        f"{(now - MAX_SKEW).strftime('%Y%m%dT%H%M%SZ')}.")
    if signed_at > now + MAX_SKEW:
        raise AuthError("InvalidSignatureException",
                        f"Signature not yet current: {amz_date} is still later than "
                        f"{(now + MAX_SKEW).strftime('%Y%m%dT%H%M%SZ')}.")


def _check_key(known, headers):
    """A long-term key must come without a session token, a temporary one with its own."""
    if known is None:
        raise AuthError("UnrecognizedClientException", _INVALID_TOKEN)
    sent_token = headers.get("x-amz-security-token")
    if known.session_token is None:
        if sent_token is not None:
            raise AuthError("UnrecognizedClientException", _INVALID_TOKEN)
        return
    if sent_token != known.session_token:
        raise AuthError("UnrecognizedClientException", _INVALID_TOKEN)
    if known.expired:
        raise AuthError("ExpiredTokenException",
                        "The security token included in the request is expired")


def verify(method, raw_path, query, headers, body, service, region, lookup_secret, now=None,
           allow_unsigned_payload=True):
    """Checks a request's signature and returns the access key it was signed with.

    headers: a mapping with lower-case names. lookup_secret(access_key) gives a Key or None for
    an unknown key. region None accepts any region but an empty one. Raises AuthError.
    """
    authorization = headers.get("authorization")
    if not authorization:
        raise AuthError("MissingAuthenticationTokenException", "Missing Authentication Token")
    fields = _parse_authorization(authorization)
    scope = fields["Credential"].split("/")
    if len(scope) != 5 or scope[4] != "aws4_request":
        raise AuthError("IncompleteSignatureException",
                        "Credential should be scoped to a valid region and service.")
    access_key, scope_date, scope_region, scope_service = scope[:4]
    if scope_service != service:
        raise AuthError("InvalidSignatureException",
                        f"Credential should be scoped to correct service: '{service}'.")
    if not scope_region or (region and scope_region != region):
        raise AuthError("InvalidSignatureException",
                        f"Credential should be scoped to a valid region, not '{scope_region}'.")
    amz_date = headers.get("x-amz-date", "")
    _check_signing_time(amz_date, scope_date,
                        now or datetime.datetime.now(datetime.timezone.utc))
    known = lookup_secret(access_key)
    _check_key(known, headers)
    secret = known.secret

    signed_headers = fields["SignedHeaders"].split(";")
    if "host" not in signed_headers:
        raise AuthError("InvalidSignatureException",
                        "'Host' must be a 'SignedHeader' in the AWS Authorization.")
    canonical_headers = ""
    for name in signed_headers:
        value = headers.get(name)
        if value is None:
            raise AuthError("InvalidSignatureException",
                            f"The request signature we calculated does not match the signature "
                            f"you provided: signed header '{name}' is missing.")
        canonical_headers += name + ":" + re.sub(r"\s+", " ", value.strip()) + "\n"
    payload_hash = headers.get("x-amz-content-sha256")
    body_hash = _sha256_hex(body)
    if payload_hash is None:
        payload_hash = body_hash
    elif payload_hash == UNSIGNED_PAYLOAD:
        if not allow_unsigned_payload:
            raise AuthError("InvalidSignatureException",
                            "UNSIGNED-PAYLOAD is not accepted here: the request body must be "
                            "signed.")
    elif payload_hash != body_hash:
        raise AuthError("InvalidSignatureException",
                        "The provided 'x-amz-content-sha256' header does not match what was "
                        "computed.")

    key = _hmac(("AWS4" + secret).encode("utf-8"), scope_date)
    key = _hmac(key, scope_region)
    key = _hmac(key, scope_service)
    key = _hmac(key, "aws4_request")
    for uri in _canonical_uris(raw_path):
        canonical_request = "\n".join([method, uri, canonical_query(query), canonical_headers,
                                       fields["SignedHeaders"], payload_hash])
        string_to_sign = "\n".join([ALGORITHM, amz_date, "/".join(scope[1:]),
                                    _sha256_hex(canonical_request.encode("utf-8"))])
        expected = hmac.new(key, string_to_sign.encode("utf-8"), hashlib.sha256).hexdigest()
        if hmac.compare_digest(expected, fields["Signature"]):
            return access_key
    raise AuthError("InvalidSignatureException",
                    "The request signature we calculated does not match the signature you "
                    "provided. Check your AWS Secret Access Key and signing method. Consult the "
                    "service documentation for details.")

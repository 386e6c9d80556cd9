"""A small signed client of the local Divero service, for the service's own tests."""
import contextlib
import http.client
import json
import os
import ssl
import time
import urllib.parse
import uuid

from botocore.auth import SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

from keyfile import change_registered_keys

POLL_LIMIT_SECONDS = 30


def service_dir(name="divero"):
    return os.path.join(os.environ["DIVERO_SERVICES_DIR"], name)


def read_ports(name="divero"):
    with open(os.path.join(service_dir(name), "ports.json"), encoding="utf-8") as f:
        return json.load(f)


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = {k.lower(): v for k, v in headers}
        self.text = body.decode("utf-8")

    def json(self):
        return json.loads(self.text)

    @property
    def error(self):
        return self.json().get("__type") if self.status >= 400 else None


class LocalDivero:
    def __init__(self, ports=None):
        self.ports = ports or read_ports()
        self.access_key = self.ports["access_key_id"]
        self.secret = self.ports["secret_access_key"]
        self.region = self.ports["region"]
        self.tls = ssl.create_default_context(cafile=self.ports["ca_file"])

    def _send(self, port, method, path, headers, body, secret=None, access_key=None,
              signing_name="divero", sign=True, region=None, session_token=None,
              extra_headers=None, read=True):
        """region: the region to sign for (the service's by default); session_token: sent in
        X-Amz-Security-Token; extra_headers: added before signing; read=False: the connection
        and the response whose body is still to be read."""
        url = f"https://127.0.0.1:{port}{path}"
        request = AWSRequest(method=method, url=url, data=body,
                             headers=dict(headers, **(extra_headers or {})))
        if sign:
            credentials = Credentials(access_key or self.access_key, secret or self.secret,
                                      session_token)
            SigV4Auth(credentials, signing_name,
                      self.region if region is None else region).add_auth(request)
        connection = http.client.HTTPSConnection("127.0.0.1", port, context=self.tls, timeout=30)
        try:
            connection.request(method, path, body=body, headers=dict(request.headers.items()))
            response = connection.getresponse()
        except BaseException:
            connection.close()
            raise
        if not read:
            return connection, response
        try:
            return Answer(response.status, response.getheaders(), response.read())
        finally:
            connection.close()

    def call(self, operation, payload=None, prefix="ZazireDivero.", path="/", body=None,
             **signing):
        """body: the request's bytes as they are, instead of the payload's JSON."""
        if body is None:
            body = json.dumps(payload if payload is not None else {}, indent=2).encode("utf-8")
        headers = {"X-Amz-Target": prefix + operation,
                   "content-type": "application/x-amz-json-1.1",
                   "x-amz-api-version": "2016-04-27"}
        return self._send(self.ports["api_port"], "POST", path, headers, body, **signing)

    def open_stream(self, query_id, max_results=None):
        """The connection and the response of a stream request, its body still unread."""
        return self.stream(query_id, max_results, read=False)

    def stream(self, query_id, max_results=None, next_token=None, **signing):
        params = [("QueryExecutionId", query_id)]
        if next_token is not None:
            params.append(("NextToken", next_token))
        if max_results is not None:
            params.append(("MaxResults", str(max_results)))
        path = "/?" + urllib.parse.urlencode(params, quote_via=urllib.parse.quote)
        headers = {"content-type": "application/x-amz-json-1.1",
                   "x-amz-api-version": "2018-03-20"}
        return self._send(self.ports["stream_port"], "GET", path, headers, b"", **signing)

    def start(self, sql, **members):
        payload = {"QueryString": sql, "ClientRequestToken": str(uuid.uuid4()).upper(),
                   "QueryExecutionContext": {"Database": "default"},
                   "ResultConfiguration": {"OutputLocation": "s3://test-results/"}}
        payload.update(members)
        answer = self.call("StartQueryExecution", payload)
        assert answer.status == 200, answer.text
        return answer.json()["QueryExecutionId"]

    def state(self, query_id):
        answer = self.call("GetQueryExecution", {"QueryExecutionId": query_id})
        assert answer.status == 200, answer.text
        return answer.json()["QueryExecution"]["Status"]

    def wait(self, query_id, limit=POLL_LIMIT_SECONDS):
        deadline = time.time() + limit
        while time.time() < deadline:
            status = self.state(query_id)
            if status["State"] in ("SUCCEEDED", "FAILED", "CANCELLED"):
                return status
            time.sleep(0.02)
        raise AssertionError(f"query {query_id} did not finish within {limit} s")

    def run(self, sql, **members):
        query_id = self.start(sql, **members)
        return query_id, self.wait(query_id)

    def pages(self, query_id, max_results=1000):
        """Every GetQueryResults answer of a query, in order."""
        answers, token = [], None
        while True:
            payload = {"QueryExecutionId": query_id, "MaxResults": max_results}
            if token:
                payload["NextToken"] = token
            answer = self.call("GetQueryResults", payload)
            assert answer.status == 200, answer.text
            answers.append(answer)
            token = answer.json().get("NextToken")
            if not token:
                return answers

    @contextlib.contextmanager
    def script(self, plan):
        """Installs a script for the duration of a with block."""
        folder = self.ports["scripts_dir"]
        path = os.path.join(folder, f"test-{uuid.uuid4()}.json")
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(plan, f)
        os.replace(path + ".tmp", path)
        try:
            yield
        finally:
            os.remove(path)

    def stream_pages(self, query_id, max_results=None):
        """Every response of the result stream, following the token on each last line."""
        answers, token = [], None
        while True:
            answer = self.stream(query_id, max_results=max_results, next_token=token)
            assert answer.status == 200, answer.text
            answers.append(answer)
            token = stream_token(answer.text)
            if token is None:
                return answers

    @contextlib.contextmanager
    def registered_keys(self, entries):
        """Lists further keys in credentials.json for the duration of a with block."""
        path = self.ports["credentials_file"]

        def update(change):
            change_registered_keys(path, change)

        keys = {e["access_key_id"] for e in entries}
        update(lambda listed: listed + list(entries))
        try:
            yield
        finally:
            update(lambda listed: [e for e in listed if e["access_key_id"] not in keys])

    def log(self):
        with open(self.ports["request_log"], encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]


def stream_token(text):
    """The token on the last line of a stream response, or None when that line is a row."""
    last = text.rstrip("\n").split("\n")[-1]
    try:
        json.loads(last)
        return None
    except ValueError:
        return last


def error_of(answer):
    """The error name and message as an SDK reads them from any form of error answer."""
    name = answer.headers.get("x-amzn-errortype", "")
    try:
        body = json.loads(answer.text) if answer.text.strip() else {}
    except ValueError:
        body = {}
    name = name or body.get("__type", "")
    name = name.split("#")[-1].split(":")[0]
    return name, body.get("message", body.get("Message"))


def unique_sql(text):
    """The same statement, made unique so that scripts of parallel tests never collide."""
    return f"{text} -- {uuid.uuid4()}"


def values(row):
    return [d.get("VarCharValue") for d in row["Data"]]

"""Query executions: their life from submission to a final state, and their result pages."""
import base64
import json
import threading
import time
import uuid

from . import statements, typenames
from .errors import invalid_request
from .jsontext import Timestamp, compact
from .scripts import FaultCounter
from .validation import MAX_NEXT_TOKEN_LENGTH

FINAL_STATES = ("SUCCEEDED", "FAILED", "CANCELLED", "CANCELED")
ENCRYPTION_OPTIONS = ("SSE_S3", "SSE_KMS", "CSE_KMS")
MAX_PAGE_ROWS = 1000
# Every token ends in characters that a query string must escape, so a client that sends a token
# unescaped, or signs it otherwise than it sends it, is caught by any test that reads two pages.
_TOKEN_TAIL = "+/="


class Query:
    def __init__(self, store, request, plan, phases, final_state, final_reason):
        self.id = str(uuid.uuid4())
        self.store = store
        self.sql = request["QueryString"]
        self.token = request.get("ClientRequestToken")
        context = request.get("QueryExecutionContext") or {}
        self.database = context.get("Database")
        self.catalog_name = context.get("Catalog")
        self.result_configuration = request.get("ResultConfiguration") or {}
        self.workgroup = request.get("WorkGroup") or "primary"
        self.output_location = request["_OutputLocation"]
        self.plan = plan or {}
        self.faults = FaultCounter(self.plan.get("faults"))
        self.statement_type = self.plan.get("statement_type", statements.statement_type(self.sql))
        self.submitted = time.time()
        self.completed = None
        self.result = None
        self._lock = threading.Lock()
        self._phases = phases
        self._phase = phases[0][0] if phases else "RUNNING"
        self._final_state = final_state
        self._final_reason = final_reason
        self._state = None
        self._reason = None
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, name=f"query-{self.id}", daemon=True)

    def idempotency_key(self):
        return compact([self.sql, self.database, self.catalog_name, self.result_configuration,
                        self.workgroup])

    def start(self):
        self._thread.start()

    def status(self):
        with self._lock:
            return (self._state or self._phase), self._reason

    def stop(self):
        with self._lock:
            if self._state is None:
                self._state = "CANCELLED"
                self._reason = "Query was cancelled by user"
                self.completed = time.time()
        self._stop.set()

    def shut_down(self):
        self._stop.set()

    def _finish(self, state, reason=None, result=None):
        with self._lock:
            if self._state is None:
                self._state = state
                self._reason = reason
                self.result = result
                self.completed = time.time()

    def _run(self):
        try:
            for state, seconds in self._phases:
                with self._lock:
                    self._phase = state
                if seconds is None:
                    self._stop.wait()
                    return
                if self._stop.wait(max(float(seconds), 0.0)):
                    return
            if self._final_state != "SUCCEEDED":
                self._finish(self._final_state, self._final_reason)
                return
            try:
                if "columns" in self.plan or "rows" in self.plan:
                    result = statements.scripted_result(dict(self.plan, match=self.sql))
                else:
                    catalog = self.store.catalogs.find_catalog(self.catalog_name)
                    if catalog is None:
                        raise statements.QueryFailed(
                            f"CATALOG_NOT_FOUND: Catalog '{self.catalog_name}' does not exist")
                    result = self._run_select(catalog)
                if "update_count" in self.plan:
                    result.update_count = int(self.plan["update_count"])
                self._finish("SUCCEEDED", result=result)
            except statements.QueryFailed as failure:
                self._finish("FAILED", str(failure))
        except Exception as error:  # the thread must end with a state, whatever went wrong
            self._finish("FAILED", f"GENERIC_INTERNAL_ERROR: {error}")

    def _run_select(self, catalog):
        def compute():
            return statements.run(self.sql, self.store.catalogs, catalog, self.database)
        if self.store.bench is None or not _is_select(self.sql):
            return compute()
        return self.store.bench.result((self.sql, self.catalog_name, self.database), compute)

    def bench_bodies(self):
        """The benchmark mode's body files, for a query that no script shapes."""
        return None if self.plan else self.store.bench

    # ---- answers -------------------------------------------------------------------------
    def describe(self):
        state, reason = self.status()
        status = {"State": state, "SubmissionDateTime": Timestamp(self.submitted)}
        if reason:
            status["StateChangeReason"] = reason
        completed = self.completed
        if completed is not None and state in FINAL_STATES:
            status["CompletionDateTime"] = Timestamp(completed)
        elapsed = int(((completed or time.time()) - self.submitted) * 1000)
        result_configuration = {"OutputLocation": self.output_location + self.id + ".csv"}
        if "EncryptionConfiguration" in self.result_configuration:
            result_configuration["EncryptionConfiguration"] = \
                self.result_configuration["EncryptionConfiguration"]
        context = {}
        if self.database is not None:
            context["Database"] = self.database
        context["Catalog"] = self.catalog_name or "AwsDataCatalog"
        return {
            "QueryExecutionId": self.id,
            "Query": self.sql,
            "StatementType": self.statement_type,
            "ResultConfiguration": result_configuration,
            "QueryExecutionContext": context,
            "Status": status,
            "Statistics": {"EngineExecutionTimeInMillis": elapsed,
                           "DataScannedInBytes": 0,
                           "DataManifestLocation": self.output_location + self.id +
                           ".csv.metadata"},
            "WorkGroup": self.workgroup,
        }

    def require_succeeded(self):
        state, _ = self.status()
        if state == "SUCCEEDED":
            return self.result
        if state in FINAL_STATES:
            raise invalid_request(f"Query did not finish successfully. Final query state: {state}")
        raise invalid_request(f"Query has not yet finished. Current state: {state}")

    def page_limit(self, requested):
        limit = self.plan.get("page_size")
        return min(requested, int(limit)) if limit else requested

    def page_spelling(self):
        return self.plan.get("page_spelling", "upper")

    def stream_spelling(self):
        return self.plan.get("stream_spelling", "lower")

    def exponent_times(self):
        return self.plan.get("timestamp_form") == "exponent"

    def is_empty_page(self, page):
        return page in self.plan.get("empty_pages", [])


def _tail(length):
    return (_TOKEN_TAIL * (length // len(_TOKEN_TAIL) + 1))[:length]


def _token(query, kind, offset, page):
    """An opaque token: the position in base64, ".", and a tail of "+/=" up to the scripted
    length (at most 1,024 characters)."""
    text = compact({"q": query.id, "k": kind, "o": offset, "p": page})
    head = base64.urlsafe_b64encode(text.encode("utf-8")).decode("ascii").rstrip("=")
    wanted = min(int(query.plan.get("token_length", 0)), MAX_NEXT_TOKEN_LENGTH)
    return head + "." + _tail(max(len(_TOKEN_TAIL), wanted - len(head) - 1))


def _read_token(query, kind, token):
    head, _, tail = token.partition(".")
    try:
        padded = head + "=" * (-len(head) % 4)
        fields = json.loads(base64.urlsafe_b64decode(padded.encode("ascii")))
        if fields["q"] == query.id and fields["k"] == kind and tail == _tail(len(tail)) \
                and len(tail) >= len(_TOKEN_TAIL):
            return int(fields["o"]), int(fields["p"])
    except (ValueError, KeyError, TypeError, UnicodeError):
        pass
    raise invalid_request("The NextToken is not valid for this query.")


def _column_infos(result, spelling):
    return [typenames.column_info(name, type_text, nullable, spelling=spelling,
                                  rename=result.rename_types)
            for name, type_text, nullable in result.columns]


def _row(values, spelling):
    data_key, value_key = (("data", "varCharValue") if spelling == "lower"
                           else ("Data", "VarCharValue"))
    return {data_key: [{} if v is None else {value_key: v} for v in values]}


def _page_rows(result, start, stop):
    """Rows start to stop of the pages' rows (the header row, when there is one, then the
    result's), taken from the result without copying the rest of it."""
    if not result.header_row:
        return result.rows[start:stop], len(result.rows)
    header = [[name for name, _, _ in result.columns]] if start == 0 else []
    return header + result.rows[max(start - 1, 0):max(stop - 1, 0)], len(result.rows) + 1


def results_page(query, max_results, next_token):
    """The body of a GetQueryResults answer and whether it is the scripted malformed page."""
    if max_results is None:
        max_results = MAX_PAGE_ROWS
    if not isinstance(max_results, int) or not 1 <= max_results <= MAX_PAGE_ROWS:
        raise invalid_request(f"1 validation error detected: Value '{max_results}' at "
                              f"'maxResults' failed to satisfy constraint: Member must have "
                              f"value between 1 and {MAX_PAGE_ROWS}")
    result = query.require_succeeded()
    offset, page = _read_token(query, "page", next_token) if next_token else (0, 1)
    size = query.page_limit(max_results)
    spelling = query.page_spelling()
    metadata_key = "columnInfo" if spelling == "lower" else "ColumnInfo"
    chosen, total = _page_rows(result, offset, offset + size)
    empty = query.is_empty_page(page) and offset < total
    if empty:
        chosen = []

    def render():
        return compact({"UpdateCount": result.update_count,
                        "ResultSet": {"Rows": [_row(r, spelling) for r in chosen],
                                      "ResultSetMetadata": {metadata_key: _column_infos(result, spelling)}}})
    token = None
    if empty:
        token = _token(query, "page", offset, page + 1)
    elif offset + size < total:
        token = _token(query, "page", offset + size, page + 1)
    bench = query.bench_bodies()
    if bench is not None:
        # The token differs for every query, so it is spliced in as the body's last member.
        text = bench.body((id(result), "page", offset, size), render)
        return text if token is None else text[:-1] + (',"NextToken":' + json.dumps(token) + "}").encode("utf-8")
    text = render()
    if token is not None:
        text = text[:-1] + ',"NextToken":' + json.dumps(token) + "}"
    if page in query.plan.get("malformed_pages", []):
        return text[:len(text) // 2]
    return text


def stream_body(query, max_results, next_token):
    """One response of the result stream: newline-delimited JSON, the update count, and the
    response's number (1 for the first)."""
    result = query.require_succeeded()
    if max_results is None:
        max_results = 10000
    if max_results < 1:
        raise invalid_request("MaxResults must be at least 1.")
    offset, page = _read_token(query, "stream", next_token) if next_token else (0, 1)
    size = query.page_limit(max_results)
    spelling = query.stream_spelling()
    lines = []
    if page == 1:
        metadata_key = "columnInfo" if spelling == "lower" else "ColumnInfo"
        lines.append(compact({metadata_key: _column_infos(result, spelling)}))
    if result.header_row:
        lines.append(compact(_row([name for name, _, _ in result.columns], spelling)))
    empty = query.is_empty_page(page) and offset < len(result.rows)
    chunk = [] if empty else result.rows[offset:offset + size]
    token = None
    if empty:
        token = _token(query, "stream", offset, page + 1)
    elif offset + size < len(result.rows):
        token = _token(query, "stream", offset + size, page + 1)

    def render():
        rendered = lines + [compact(_row(r, spelling)) for r in chunk]
        if token is None and not result.header_row and not chunk:
            # Ends the stream with a row line that holds no values, so nothing is taken for a token.
            rendered.append(compact(_row([], spelling)))
        return "".join(line + "\n" for line in rendered)
    final_newline = not query.plan.get("stream_no_final_newline")
    bench = query.bench_bodies()
    if bench is not None:
        body = bench.body((id(result), "stream", page == 1, offset, size), render)
        if token is not None:
            body += token.encode("ascii") + b"\n"
        return body, result.update_count, page
    if isinstance(result.rows, statements.RepeatedRows):
        # Repeated rows come round again: responses that start at the same place in them are the
        # same, and each is rendered once.
        key = (page == 1, result.rows.place(offset), len(chunk), token is None)
        text = result.rows.rendered.get(key) or result.rows.rendered.setdefault(key, render())
    else:
        text = render()
    body = text + ("" if token is None else token + "\n")
    if not final_newline:
        body = body[:-1]
    return body, result.update_count, page


class QueryStore:
    def __init__(self, catalogs, scripts, fixture, queued_seconds=0.0, running_seconds=0.0, bench=None):
        """bench: a BenchBodies (benchmark mode) or None."""
        self.catalogs = catalogs
        self.bench = bench
        self.scripts = scripts
        self._lock = threading.Lock()
        self._queries = {}
        self._tokens = {}
        self._workgroups = {w["name"]: w for w in fixture.get("workgroups") or
                            [{"name": "primary", "output_location": "s3://divero-local-results/"}]}
        self._queued = queued_seconds
        self._running = running_seconds

    def _phases(self, plan):
        if "states" in plan:
            phases = [(p["state"], p.get("seconds")) for p in plan["states"]]
        else:
            phases = [("QUEUED", plan.get("queued_seconds", self._queued)),
                      ("RUNNING", plan.get("running_seconds", self._running))]
        final_state = plan.get("final_state", "FAILED" if "fail" in plan else "SUCCEEDED")
        return phases, final_state, plan.get("fail")

    def validate_start(self, request):
        sql = request.get("QueryString")
        if not isinstance(sql, str) or not 1 <= len(sql) <= 262144:
            raise invalid_request("1 validation error detected: Value at 'queryString' failed to "
                                  "satisfy constraint: Member must have length between 1 and "
                                  "262144")
        token = request.get("ClientRequestToken")
        if token is not None and (not isinstance(token, str) or not 32 <= len(token) <= 128):
            raise invalid_request("1 validation error detected: Value at 'clientRequestToken' "
                                  "failed to satisfy constraint: Member must have length between "
                                  "32 and 128")
        workgroup_name = request.get("WorkGroup") or "primary"
        workgroup = self._workgroups.get(workgroup_name)
        if workgroup is None:
            raise invalid_request(f"WorkGroup {workgroup_name} is not found.")
        configuration = request.get("ResultConfiguration") or {}
        location = configuration.get("OutputLocation") or workgroup.get("output_location")
        if not location:
            raise invalid_request("No output location provided. An output location is required "
                                  "either through the Workgroup result configuration setting or "
                                  "as an API input.")
        if not location.startswith("s3://"):
            raise invalid_request("outputLocation is not a valid S3 path. Provided " + location)
        encryption = configuration.get("EncryptionConfiguration")
        if encryption is not None:
            option = encryption.get("EncryptionOption")
            if option not in ENCRYPTION_OPTIONS:
                raise invalid_request(f"1 validation error detected: Value '{option}' at "
                                      "'resultConfiguration.encryptionConfiguration."
                                      "encryptionOption' failed to satisfy constraint: Member "
                                      "must satisfy enum value set: [SSE_S3, SSE_KMS, CSE_KMS]")
            if option != "SSE_S3" and not encryption.get("KmsKey"):
                raise invalid_request(f"KmsKey is required for {option}.")
        request["_OutputLocation"] = location if location.endswith("/") else location + "/"

    def start(self, request, script):
        """Starts a query, or returns the one that the same client request token started."""
        self.validate_start(request)
        plan = script.query_plan() if script else {}
        phases, final_state, reason = self._phases(plan)
        query = Query(self, request, plan, phases, final_state, reason)
        with self._lock:
            if query.token is not None and query.token in self._tokens:
                earlier = self._tokens[query.token]
                if earlier.idempotency_key() != query.idempotency_key():
                    raise invalid_request("Idempotent parameters do not match")
                return earlier
            self._queries[query.id] = query
            if query.token is not None:
                self._tokens[query.token] = query
        query.start()
        return query

    def find(self, query_id):
        with self._lock:
            query = self._queries.get(query_id) if isinstance(query_id, str) else None
        if query is None:
            raise invalid_request(f"QueryExecution {query_id} was not found")
        return query

    def shut_down(self):
        with self._lock:
            queries = list(self._queries.values())
        for query in queries:
            query.shut_down()


def _is_select(sql):
    return sql.lstrip().lower().startswith(("select", "with"))

"""The service's operations: the Divero API, Glue, and the result stream."""
import datetime
import http.client
import json
import os
import sys
import threading
import time
import urllib.parse

from . import queries, sigv4, validation
from .catalog import name_pattern
from .errors import ApiError, entity_not_found, invalid_request
from .jsontext import Timestamp
from .responses import JSON_CONTENT_TYPE, Response, error_response, json_response
from .scripts import STREAM_OPERATION

DIVERO_PREFIX = "ZazireDivero."
GLUE_PREFIX = "AWSGlue."
UPDATE_COUNT_HEADER = "x-amzn-divero-update-count"
_MAX_DELAY_SECONDS = 600
# Moto (which can stand in for the local AWS peer) builds its data dump from its live objects without a lock, so a dump taken while other
# requests create objects (Glue tables, say) fails now and then: it is asked for again.
_STS_DUMP_TRIES = 5
_STS_DUMP_RETRY_SECONDS = 0.2


def _exponent_times(plans):
    return any(plan.get("timestamp_form") == "exponent" for plan in plans)


def _stall_offset(text):
    """Halfway through the second line (the first row or header), or through the only line."""
    first_end = text.find("\n")
    if first_end < 0 or first_end + 1 >= len(text):
        return len(text.encode("utf-8")) // 2
    second_end = text.find("\n", first_end + 1)
    second_end = len(text) if second_end < 0 else second_end
    middle = first_end + 1 + (second_end - first_end - 1) // 2
    return len(text[:middle].encode("utf-8"))


def _sts_dump(port):
    """The local STS's data dump (moto's form) as a dict, or None when it could not be had whole."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        connection.request("GET", "/moto-api/data.json")
        answer = connection.getresponse()
        body = answer.read()
        if answer.status != 200:
            return None
        dump = json.loads(body)
        return dump if isinstance(dump, dict) else None
    except (OSError, ValueError, http.client.HTTPException):
        return None
    finally:
        connection.close()


def _expiry(text):
    """The expiry of a dumped key as an aware time, or None for one that the dump gives no
    readable expiry (moto's form has none)."""
    if not isinstance(text, str):
        return None
    try:
        expiry = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    except ValueError:
        return None
    return expiry if expiry.tzinfo else expiry.replace(tzinfo=datetime.timezone.utc)


def _assumed_roles(dump):
    """The roles of a data dump that carry keys, as dicts."""
    sts = dump.get("sts")
    roles = sts.get("AssumedRole") if isinstance(sts, dict) else None
    return [role for role in roles if isinstance(role, dict)] if isinstance(roles, list) else []


class Service:
    def __init__(self, catalogs, query_store, scripts, request_log, credentials, fixture,
                 region=None, aws_port=None, aws_ports_file=None):
        self.catalogs = catalogs
        self.queries = query_store
        self.scripts = scripts
        self.log = request_log
        self.region = region
        self._credentials = credentials          # {access key: sigv4.Key}
        self._extra_credentials_file = None
        self._fixture = fixture
        self._aws_port = aws_port
        self._aws_ports_file = aws_ports_file
        self.stopping = threading.Event()
        # Keys of the local STS found so far, with the time each expires (None: never); an issued key
        # never changes.
        self._sts_keys = {}
        self._sts_keys_lock = threading.Lock()

    def set_extra_credentials_file(self, path):
        self._extra_credentials_file = path

    def _lookup_secret(self, access_key):
        if access_key in self._credentials:
            return self._credentials[access_key]
        # Tests may register further keys, such as those that a local STS handed out.
        if self._extra_credentials_file and os.path.exists(self._extra_credentials_file):
            try:
                with open(self._extra_credentials_file, encoding="utf-8") as f:
                    for entry in json.load(f):
                        if entry.get("access_key_id") == access_key:
                            return sigv4.Key(entry["secret_access_key"],
                                             entry.get("session_token"),
                                             bool(entry.get("expired")))
            except (OSError, ValueError, KeyError, TypeError, AttributeError):
                pass
        return self._lookup_sts_key(access_key)

    def _lookup_sts_key(self, access_key):
        """A temporary key that the local STS handed out, from its data dump; past its expiry, as
        the service refuses it."""
        with self._sts_keys_lock:
            if access_key in self._sts_keys:
                return self._current(self._sts_keys[access_key])
        port = self._aws_peer()
        if not port:
            return None
        for attempt in range(_STS_DUMP_TRIES):
            if attempt:
                self.stopping.wait(_STS_DUMP_RETRY_SECONDS)
            dump = _sts_dump(port)
            if dump is not None:
                break
        else:
            sys.stderr.write(f"no data dump from the local STS in {_STS_DUMP_TRIES} tries\n")
            return None
        with self._sts_keys_lock:
            for role in _assumed_roles(dump):
                if role.get("access_key_id") and role.get("secret_access_key"):
                    self._sts_keys[role["access_key_id"]] = (
                        sigv4.Key(role["secret_access_key"], role.get("session_token"), False),
                        _expiry(role.get("expiration")))
            found = self._sts_keys.get(access_key)
            return self._current(found) if found else None

    @staticmethod
    def _current(found):
        key, expiry = found
        if expiry is None or datetime.datetime.now(datetime.timezone.utc) < expiry:
            return key
        return key._replace(expired=True)

    def _authenticate(self, method, path, query, headers, body, signing_name,
                      allow_unsigned_payload):
        sigv4.verify(method, path, query, headers, body, signing_name, self.region,
                     self._lookup_secret, allow_unsigned_payload=allow_unsigned_payload)

    def _delay(self, plan, operation):
        delay = plan.get("response_delay_seconds")
        if isinstance(delay, dict):
            delay = delay.get(operation, delay.get(operation.split(".")[-1]))
        if delay:
            self.stopping.wait(min(float(delay), _MAX_DELAY_SECONDS))

    @staticmethod
    def _fault_response(fault):
        if fault.reset:
            return Response(0, b"", reset=True)
        if fault.cut or fault.stall_seconds is not None:
            marker = Response(0, b"")
            marker.cut = fault.cut
            marker.stall_seconds = fault.stall_seconds
            return marker
        return error_response(ApiError(fault.status, fault.error, fault.message, fault.form))

    @staticmethod
    def _is_marker(faulted):
        """A fault that shapes the operation's own answer rather than replacing it."""
        return faulted is not None and (faulted.cut or faulted.stall_seconds is not None)

    @classmethod
    def _after_fault(cls, faulted, answer):
        """A fault's answer, or the operation's answer (answer()), cut or stalled halfway through
        its body if the fault says so."""
        if faulted is not None and not cls._is_marker(faulted):
            return faulted
        response = answer()
        if faulted is not None:
            response.cut = faulted.cut
            if faulted.stall_seconds is not None:
                response.stall = (len(response.body) // 2,
                                  min(faulted.stall_seconds, _MAX_DELAY_SECONDS))
        return response

    def _operation_scripts(self, operation, request):
        """Scripts written for an operation rather than a query, narrowed by request members."""
        chosen = []
        for script in self.scripts.operation_scripts(operation):
            wanted = script.plan.get("request") or {}
            if all(request.get(k) == v for k, v in wanted.items()):
                chosen.append(script)
        return chosen

    def _operation_faults(self, operation, request):
        for script in self._operation_scripts(operation, request):
            fault = self.scripts.counter(script).take(operation)
            if fault:
                return self._fault_response(fault)
            self._delay(script.plan, operation)
        return None

    # ---- the JSON API --------------------------------------------------------------------
    def handle_api(self, method, path, query, headers, body):
        self.log.add("api", method, path, query, headers, body)
        target = headers.get("x-amz-target", "")
        signing_name = "glue" if target.startswith(GLUE_PREFIX) else "divero"
        try:
            if method != "POST":
                raise ApiError(404, "UnknownOperationException", "Unknown operation")
            self._authenticate(method, path, query, headers, body, signing_name,
                               allow_unsigned_payload=False)
            content_type = headers.get("content-type", "").split(";")[0].strip().lower()
            if content_type != JSON_CONTENT_TYPE:
                raise ApiError(400, "UnknownOperationException",
                               f"Unsupported content type: {content_type or 'none'}")
            if not (target.startswith(DIVERO_PREFIX) or target.startswith(GLUE_PREFIX)):
                raise ApiError(400, "UnknownOperationException", "Unknown operation " + target)
            request = validation.parse_body(body)
            validation.check_unicode(request)
            if target.startswith(DIVERO_PREFIX):
                validation.check_member_types(request)
                validation.check_member_values(request)
            faulted = self._operation_faults(target, request)
            if target.startswith(GLUE_PREFIX):
                return self._after_fault(faulted, lambda: self._glue(
                    target[len(GLUE_PREFIX):], request, path, headers, body))
            return self._after_fault(faulted, lambda: self._divero(
                target[len(DIVERO_PREFIX):], request))
        except sigv4.AuthError as error:
            return error_response(ApiError(400, error.name, error.message))
        except ApiError as error:
            return error_response(error)

    def _query_bound(self, query, operation):
        """The scripted fault or delay of a query for one of its requests."""
        fault = query.faults.take(operation)
        if fault:
            return self._fault_response(fault)
        self._delay(query.plan, operation)
        return None

    def _divero(self, operation, request):
        full_name = DIVERO_PREFIX + operation
        if operation == "StartQueryExecution":
            sql = request.get("QueryString")
            script = self.scripts.match_query(sql) if isinstance(sql, str) else None
            faulted = None
            if script:
                fault = self.scripts.counter(script).take(full_name)
                faulted = self._fault_response(fault) if fault else None
                if faulted is None:
                    self._delay(script.plan, full_name)
            return self._after_fault(faulted, lambda: json_response(
                {"QueryExecutionId": self.queries.start(request, script).id}))
        if operation in ("GetQueryExecution", "StopQueryExecution", "GetQueryResults"):
            query = self.queries.find(request.get("QueryExecutionId"))
            return self._after_fault(self._query_bound(query, full_name),
                                     lambda: self._query_answer(operation, query, request))
        if operation == "GetCatalogs":
            return json_response({"Catalogs": [self._catalog_shape(c)
                                               for c in self.catalogs.catalogs()]})
        if operation == "GetNamespaces":
            catalog = self._catalog(request)
            names = [{"Name": s["name"], "Description": s["description"],
                      "LocationUri": s["location"], "Parameters": {}}
                     for s in self.catalogs.schemas(catalog)]
            return json_response(self._paged(operation, "NamespaceList", names, request))
        if operation == "GetTables":
            catalog = self._catalog(request)
            schema = self._schema(catalog, request)
            names = self.catalogs.tables(catalog, schema)
            if request.get("Expression"):
                pattern = name_pattern(request["Expression"])
                names = [n for n in names if pattern.match(n)]
            tables = [self._table_shape(catalog, schema, n) for n in names]
            return json_response(self._paged(operation, "TableList", tables, request),
                                 self._operation_exponent_times(operation, request))
        if operation == "GetTable":
            catalog = self._catalog(request)
            schema = self._schema(catalog, request)
            name = request.get("Name")
            known = self.catalogs.tables(catalog, schema)
            if not isinstance(name, str) or name.lower() not in known:
                raise entity_not_found(f"Table {name} not found in namespace {schema['name']}.")
            return json_response({"Table": self._table_shape(catalog, schema, name)},
                                 self._operation_exponent_times(operation, request))
        raise ApiError(400, "UnknownOperationException",
                       f"The local service does not offer {operation}.")

    @staticmethod
    def _query_answer(operation, query, request):
        if operation == "GetQueryExecution":
            return json_response({"QueryExecution": query.describe()}, query.exponent_times())
        if operation == "StopQueryExecution":
            query.stop()
            return json_response({})
        return Response(200, queries.results_page(query, request.get("MaxResults"),
                                                  request.get("NextToken")))

    def _operation_exponent_times(self, operation, request):
        scripts = self._operation_scripts(DIVERO_PREFIX + operation, request)
        return _exponent_times(s.plan for s in scripts)

    def _catalog(self, request):
        catalog_id = request.get("CatalogId")
        catalog = self.catalogs.find_catalog(catalog_id) if isinstance(catalog_id, str) else None
        if catalog is None:
            raise entity_not_found(f"Catalog {catalog_id} not found.")
        if catalog["id"] != catalog_id:
            # The catalog operations take the id that GetCatalogs reports, never the name.
            raise invalid_request(f"CatalogId {catalog_id} is a catalog name; the catalog's id "
                                  f"is required.")
        return catalog

    def _schema(self, catalog, request):
        name = request.get("NamespaceName")
        schema = self.catalogs.find_schema(catalog, name) if isinstance(name, str) else None
        if schema is None:
            raise entity_not_found(f"Namespace {name} not found in catalog {catalog['name']}.")
        return schema

    @staticmethod
    def _catalog_shape(catalog):
        return {"CatalogName": catalog["name"], "CatalogId": catalog["id"],
                "CatalogType": catalog["type"], "Description": catalog["description"],
                "Parameters": {}}

    def _paged(self, operation, member, items, request):
        size = int(self._fixture.get("metadata_page_size", 100))
        for script in self._operation_scripts(DIVERO_PREFIX + operation, request):
            size = int(script.plan.get("page_size", size))
        start = 0
        token = request.get("NextToken")
        if token:
            try:
                start = int(token.split("-")[-1])
                if not token.startswith(member + "-") or start < 0:
                    raise ValueError(token)
            except ValueError:
                raise invalid_request("The NextToken is not valid.") from None
        answer = {member: items[start:start + size]}
        if start + size < len(items):
            answer["NextToken"] = f"{member}-{start + size}"
        return answer

    def _table_shape(self, catalog, schema, name):
        described = self.catalogs.describe_table(catalog, schema, name)

        def column(c):
            shape = {"Name": c["name"], "Type": c["type"]}
            if c["comment"]:
                shape["Comment"] = c["comment"]
            return shape

        created = Timestamp(self.catalogs.created)
        table = {
            "Name": described["name"],
            "Owner": "hadoop",
            "CreateTime": created,
            "LastAccessTime": created,
            "Retention": 0,
            "StorageDescriptor": {
                "Columns": [column(c) for c in described["columns"] if not c["partition"]],
                "Location": described["location"],
                "InputFormat": "org.apache.hadoop.mapred.TextInputFormat",
                "OutputFormat": "org.apache.hadoop.hive.ql.io.HiveIgnoreKeyTextOutputFormat",
                "Compressed": False,
                "NumberOfBuckets": -1,
                "SerdeInfo": {"SerializationLibrary":
                              "org.apache.hadoop.hive.serde2.lazy.LazySimpleSerDe",
                              "Parameters": {"field.delim": ","}},
                "BucketColumns": [],
                "SortColumns": [],
                "Parameters": {},
                "StoredAsSubDirectories": False,
            },
            "PartitionKeys": [column(c) for c in described["columns"] if c["partition"]],
            "TableType": described["table_type"],
            "Parameters": {"classification": "csv"},
        }
        if described["comment"]:
            table["Parameters"]["comment"] = described["comment"]
        return table

    # ---- Glue ----------------------------------------------------------------------------
    def _glue(self, operation, request, path, headers, body):
        if operation == "GetCatalogImportStatus":
            completed = bool(self._fixture.get("glue_import_completed", True))
            scripts = self._operation_scripts(GLUE_PREFIX + operation, request)
            for script in scripts:
                completed = bool(script.plan.get("import_completed", completed))
            return json_response({"ImportStatus": {"ImportCompleted": completed,
                                                   "ImportTime": Timestamp(time.time()),
                                                   "ImportedBy": "divero-local"}},
                                 _exponent_times(s.plan for s in scripts))
        return self._forward_to_glue(path, headers, body)

    def _aws_peer(self):
        if self._aws_port:
            return self._aws_port
        if self._aws_ports_file and os.path.exists(self._aws_ports_file):
            try:
                with open(self._aws_ports_file, encoding="utf-8") as f:
                    self._aws_port = int(json.load(f)["port"])
            except (OSError, ValueError, KeyError, TypeError):
                return None
        return self._aws_port

    def _forward_to_glue(self, path, headers, body):
        port = self._aws_peer()
        if not port:
            raise ApiError(503, "ServiceUnavailableException",
                           "Glue is not available: no local Glue service is configured.")
        # The request goes on as it came, with the Host header its client signed: the peer checks
        # the signature again.
        forwarded = {k: v for k, v in headers.items()
                     if k not in ("connection", "transfer-encoding", "expect", "content-length",
                                  "keep-alive")}
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        try:
            connection.request("POST", path, body=body, headers=forwarded)
            answer = connection.getresponse()
            payload = answer.read()
            passed = {k: v for k, v in answer.getheaders()
                      if k.lower() not in ("content-length", "connection", "transfer-encoding",
                                           "date", "server", "content-type")}
            return Response(answer.status, payload,
                            content_type=answer.getheader("Content-Type", JSON_CONTENT_TYPE),
                            headers=passed)
        except OSError as error:
            print(f"Glue forwarding failed: {error}", file=sys.stderr, flush=True)
            raise ApiError(503, "ServiceUnavailableException",
                           "Glue is not available: " + str(error)) from None
        finally:
            connection.close()

    # ---- the result stream ---------------------------------------------------------------
    def handle_stream(self, method, path, query, headers, body):
        self.log.add("stream", method, path, query, headers, body)
        try:
            if method != "GET":
                raise ApiError(404, "UnknownOperationException", "Unknown operation")
            self._authenticate(method, path, query, headers, body, "divero",
                               allow_unsigned_payload=True)
            params = dict(urllib.parse.parse_qsl(query, keep_blank_values=True))
            max_results = validation.check_stream_parameters(params)
            faulted = self._operation_faults(STREAM_OPERATION, params)
            if faulted is not None and not self._is_marker(faulted):
                return faulted
            found = self.queries.find(params["QueryExecutionId"])
            refused = found.plan.get("refuse_stream")
            if refused == "reset":
                return Response(0, b"", reset=True)
            if refused:
                raise self._stream_refusal(refused)
            faulted = faulted or self._query_bound(found, STREAM_OPERATION)
            return self._after_fault(faulted, lambda: self._stream_answer(
                found, max_results, params.get("NextToken")))
        except sigv4.AuthError as error:
            return error_response(ApiError(400, error.name, error.message))
        except ApiError as error:
            return error_response(error)

    @staticmethod
    def _stream_refusal(refused):
        refused = refused if isinstance(refused, dict) else {}
        return ApiError(int(refused.get("status", 400)),
                        refused.get("error", "InvalidRequestException"),
                        refused.get("message", "Result streaming is not available for this query."),
                        refused.get("form", "json"))

    @staticmethod
    def _stream_answer(query, max_results, next_token):
        text, update_count, page = queries.stream_body(query, max_results, next_token)
        response = Response(200, text, content_type="application/x-ndjson",
                            headers={UPDATE_COUNT_HEADER: str(update_count)})
        stall = query.plan.get("stream_stall_seconds")
        if stall and page == 1:
            response.stall = (_stall_offset(text), min(float(stall), _MAX_DELAY_SECONDS))
        return response

// Access to the local Divero service that the "divero" test fixture runs: its
// endpoints and credentials, its request log and its per-request scripts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AwsCore/Auth/AWSCredentialsProvider.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace LocalDivero
{
struct Service
{
    std::string endpoint;
    std::string streamEndpoint;
    std::string caFile;
    std::string accessKeyId;
    std::string secretAccessKey;
    std::string region;
    std::string scriptsDir;
    std::string requestLog;
};

// Read once from $DIVERO_SERVICES_DIR/divero/ports.json.
const Service& Get();

std::shared_ptr<Aws::Auth::AWSCredentialsProvider> Credentials();

// HTTPS to the given endpoint (the API endpoint by default), trusting the service's CA.
Aws::Client::ClientConfiguration Configuration(const std::string& in_endpoint = std::string());

// The request log, one parsed entry per request, in arrival order.
std::vector<Aws::Utils::Json::JsonValue> ReadLog();

// The logged requests for the given path and target. Tests run in parallel against one
// service, so each test sends to a base path of its own and reads back only its requests.
std::vector<Aws::Utils::Json::JsonValue> LoggedAt(const std::string& in_path, const std::string& in_target);

// The bodies of the Glue requests of in_operation (without "AWSGlue.") that contain in_text: Glue
// requests all go to the root, so a test tells its own apart by the names they carry.
std::vector<std::string> GlueBodiesWith(const std::string& in_operation, const std::string& in_text);

// A script file in the service's scripts folder for as long as the object lives.
class Script
{
public:
    Script(const std::string& in_name, const std::string& in_json);
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;
    ~Script();

private:
    std::string m_path;
};

// A name that no other test uses, for narrowing scripts to this test's requests.
std::string UniqueName(const std::string& in_prefix);

// The same statement, made unique by a trailing comment so that a script matches it alone.
std::string UniqueSql(const std::string& in_sql);

// The forms in which the service can carry an error's name and message (see its README).
extern const char* const JSON_ERROR_FORMS[4];

// Forms without an error body: the client has only the status to go by.
struct BodilessError
{
    const char* form;
    const char* fault;
    int status;
    int code;  // the core error the status maps to
};
extern const BodilessError BODILESS_ERRORS[3];

// An operation script whose first in_count requests with in_member = in_value get the fault
// (a JSON member list such as "\"kind\": \"throttle\"") in the given form.
std::string OperationFault(const std::string& in_operation, const std::string& in_member,
                           const std::string& in_value, const std::string& in_fault,
                           const std::string& in_form, int in_count);

// A query script answering in_sql with one integer column "n" and the rows 0 to in_rows - 1;
// in_extra: further script members, such as "\"page_size\": 10".
std::string ScriptedRows(const std::string& in_sql, int in_rows, const std::string& in_extra = std::string());
}  // namespace LocalDivero

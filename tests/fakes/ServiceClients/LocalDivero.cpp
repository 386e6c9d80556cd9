/*
 * Reads the service's endpoints, credentials and file locations from a JSON file and builds client
 * configurations, log queries and script files on them. Get caches the loaded record for the rest
 * of the process. Tests steer and observe the service through files: Script puts a JSON script
 * into its folder, and ReadLog parses its log, which LoggedAt and GlueBodiesWith then narrow.
 * s_logStart is taken during static initialization, so that ReadLog can pass over what was logged
 * earlier. Names from UniqueName keep the scripts and requests of different tests apart.
 */
#include "fakes/ServiceClients/LocalDivero.h"

#include "fakes/Support/ProcessTag.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "AwsCore/Auth/SimpleAWSCredentialsProvider.h"
#include "AwsCore/Client/CoreErrors.h"

namespace LocalDivero
{
namespace
{
Aws::Utils::Json::JsonValue ReadJsonFile(const std::string& in_path)
{
    std::ifstream file(in_path);
    if (!file)
    {
        throw std::runtime_error("cannot read " + in_path);
    }
    std::stringstream text;
    text << file.rdbuf();
    Aws::Utils::Json::JsonValue value(text.str());
    if (!value.WasParseSuccessful())
    {
        throw std::runtime_error("malformed JSON in " + in_path);
    }
    return value;
}

Service Load()
{
    const char* servicesDir = std::getenv("DIVERO_SERVICES_DIR");
    // Empty counts as unset; otherwise the path would become "/divero/ports.json" at the root of
    // the file system.
    if (servicesDir == nullptr || *servicesDir == '\0')
    {
        throw std::runtime_error("DIVERO_SERVICES_DIR is not set: run the test through ctest");
    }
    Aws::Utils::Json::JsonValue ports = ReadJsonFile(std::string(servicesDir) + "/divero/ports.json");
    Aws::Utils::Json::JsonView view = ports.View();
    Service service;
    service.endpoint = view.GetString("endpoint");
    service.streamEndpoint = view.GetString("stream_endpoint");
    service.caFile = view.GetString("ca_file");
    service.accessKeyId = view.GetString("access_key_id");
    service.secretAccessKey = view.GetString("secret_access_key");
    service.region = view.GetString("region");
    service.scriptsDir = view.GetString("scripts_dir");
    service.requestLog = view.GetString("request_log");
    return service;
}
// The log's length when this process began. The service keeps every request of the run, from every
// test process, one parsed document each when read: a test reads only what came since it began.
std::streamoff LogLengthNow()
{
    // Runs during static initialization, where an escaping exception would end the program before
    // any test. A missing setup therefore gives 0 here and is reported by Get once a test calls
    // it.
    const char* servicesDir = std::getenv("DIVERO_SERVICES_DIR");
    if (servicesDir == nullptr || *servicesDir == '\0')
    {
        return 0;
    }
    try
    {
        std::ifstream file(Get().requestLog, std::ios::binary | std::ios::ate);
        return file ? static_cast<std::streamoff>(file.tellg()) : 0;
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

const std::streamoff s_logStart = LogLengthNow();
}  // namespace

const Service& Get()
{
    // Initialized on first use, by one thread even if several arrive together. If Load throws, the
    // next call tries again.
    static const Service s_service = Load();
    return s_service;
}

std::shared_ptr<Aws::Auth::AWSCredentialsProvider> Credentials()
{
    return std::make_shared<Aws::Auth::SimpleAWSCredentialsProvider>(Get().accessKeyId,
                                                                     Get().secretAccessKey);
}

Aws::Client::ClientConfiguration Configuration(const std::string& in_endpoint)
{
    Aws::Client::ClientConfiguration configuration;
    configuration.region = Get().region;
    configuration.scheme = Aws::Http::Scheme::HTTPS;
    configuration.endpointOverride = in_endpoint.empty() ? Get().endpoint : in_endpoint;
    configuration.caFile = Get().caFile;
    configuration.requestTimeoutMs = 10000;
    return configuration;
}

std::vector<Aws::Utils::Json::JsonValue> ReadLog()
{
    std::ifstream file(Get().requestLog, std::ios::binary | std::ios::ate);
    std::vector<Aws::Utils::Json::JsonValue> entries;
    std::string line;
    // From the line under way as this process began (a service started anew writes a new log).
    const std::streamoff length = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    // A log shorter than the mark must be a new one, so it is read from the beginning: with a mark
    // of 500 and a length of 200, start is 0.
    const std::streamoff start = (s_logStart <= length) ? s_logStart : 0;
    // Begins one byte early, so that the getline below drops only the rest of a line. With start
    // 500 and a newline at byte 499, it takes just that newline and the entry at 500 is kept; if
    // byte 499 is inside a line, the remainder of that line is skipped.
    file.seekg((0 < start) ? start - 1 : 0);
    if (0 < start)
    {
        std::getline(file, line);
    }
    while (std::getline(file, line))
    {
        if (!line.empty())
        {
            entries.emplace_back(line);
        }
    }
    return entries;
}

std::vector<Aws::Utils::Json::JsonValue> LoggedAt(const std::string& in_path, const std::string& in_target)
{
    std::vector<Aws::Utils::Json::JsonValue> chosen;
    for (Aws::Utils::Json::JsonValue& entry : ReadLog())
    {
        if (entry.View().GetString("path") == in_path && entry.View().GetString("target") == in_target)
        {
            chosen.push_back(std::move(entry));
        }
    }
    return chosen;
}

std::vector<std::string> GlueBodiesWith(const std::string& in_operation, const std::string& in_text)
{
    std::vector<std::string> bodies;
    for (const Aws::Utils::Json::JsonValue& entry : LoggedAt("/", "AWSGlue." + in_operation))
    {
        std::string body = entry.View().GetString("body");
        if (std::string::npos != body.find(in_text))
        {
            bodies.push_back(std::move(body));
        }
    }
    return bodies;
}

Script::Script(const std::string& in_name, const std::string& in_json)
    : m_path(Get().scriptsDir + "/" + in_name + ".json")
{
    // Written aside and renamed, so the service never reads half a script.
    std::string temporary = m_path + ".part";
    {
        // The inner block closes the stream, so the text is flushed before the rename.
        std::ofstream file(temporary);
        file << in_json;
    }
    // Both names are in the same folder, so the rename swaps the file in at one stroke and
    // replaces an earlier script of that name.
    if (std::rename(temporary.c_str(), m_path.c_str()) != 0)
    {
        throw std::runtime_error("cannot write " + m_path);
    }
}

Script::~Script()
{
    std::remove(m_path.c_str());
}

std::string UniqueName(const std::string& in_prefix)
{
    // Atomic, so that threads get different numbers, while the process tag separates test programs
    // running in parallel. Numbering starts at 1 and is shared by all prefixes.
    static std::atomic<int> s_counter{0};
    return in_prefix + "-" + TestSupport::ProcessTag() + "-" + std::to_string(++s_counter);
}

std::string UniqueSql(const std::string& in_sql)
{
    return in_sql + " -- " + UniqueName("sql");
}

const char* const JSON_ERROR_FORMS[4] = {"json", "capital_message", "namespaced", "header"};

// The form and fault values fit the in_form and in_fault parameters of OperationFault. Statuses
// 500 and 502 share one core error, while 503 has its own.
const BodilessError BODILESS_ERRORS[3] = {
    {"html", R"("kind": "bad_gateway")", 502, static_cast<int>(Aws::Client::CoreErrors::INTERNAL_FAILURE)},
    {"html", R"("kind": "unavailable")", 503, static_cast<int>(Aws::Client::CoreErrors::SERVICE_UNAVAILABLE)},
    {"empty", R"("kind": "server_error")", 500, static_cast<int>(Aws::Client::CoreErrors::INTERNAL_FAILURE)},
};

// The pieces are pasted in as they are, so they must already be valid inside JSON, and in_fault
// needs at least one member because a comma follows it. The fault "kind": "throttle" with form
// json and count 2 gives "faults": [{"kind": "throttle", "form": "json", "count": 2}].
std::string OperationFault(const std::string& in_operation, const std::string& in_member,
                           const std::string& in_value, const std::string& in_fault,
                           const std::string& in_form, int in_count)
{
    return R"({"operation": ")" + in_operation + R"(", "request": {")" + in_member + R"(": ")" + in_value +
           R"("}, "faults": [{)" + in_fault + R"(, "form": ")" + in_form + R"(", "count": )" +
           std::to_string(in_count) + "}]}";
}

std::string ScriptedRows(const std::string& in_sql, int in_rows, const std::string& in_extra)
{
    std::string rows;
    for (int i = 0; i < in_rows; ++i)
    {
        // The comma goes before each row but the first: 3 rows give [0],[1],[2], and 0 rows leave
        // an empty array.
        rows += (i == 0 ? "[" : ",[") + std::to_string(i) + "]";
    }
    // The separating comma is added only when in_extra has content, since a trailing comma would
    // make the JSON invalid.
    return R"({"match": ")" + in_sql + R"(", "columns": [{"name": "n", "type": "integer"}], "rows": [)" +
           rows + "]" + (in_extra.empty() ? std::string() : ", " + in_extra) + "}";
}
}  // namespace LocalDivero

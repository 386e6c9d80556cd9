// The local Divero service as a driver manager reaches it: the Divero library registered beside the test
// library, a connection string, scripted one-column results.
#include "integration/Conversion/Divero/LocalDivero.h"

#include "integration/Support/OdbcApi.h"

#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ConversionTest
{

namespace
{

std::string ReadFile(const std::string& in_path)
{
    std::ifstream file(in_path);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The string member in_key of the service's flat JSON ports file.
std::string JsonString(const std::string& in_json, const std::string& in_key)
{
    const std::string quoted = "\"" + in_key + "\"";
    const std::size_t key = in_json.find(quoted);
    const std::size_t open = (std::string::npos == key) ? key : in_json.find('"', in_json.find(':', key) + 1);
    const std::size_t close = (std::string::npos == open) ? open : in_json.find('"', open + 1);
    if (std::string::npos == close)
    {
        throw std::runtime_error("the local Divero service's ports file lacks " + in_key);
    }
    return in_json.substr(open + 1, close - open - 1);
}

std::string JsonText(const std::string& in_text)
{
    std::string json = "\"";
    for (char c : in_text)
    {
        if (('"' == c) || ('\\' == c))
        {
            json += '\\';
            json += c;
        }
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char escaped[8];
            snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        }
        else
        {
            json += c;
        }
    }
    return json + "\"";
}

const std::string& PortsFile()
{
    static const std::string s_ports = []()
    {
        const char* services = std::getenv("DIVERO_SERVICES_DIR");
        if (nullptr == services)
        {
            throw std::runtime_error("DIVERO_SERVICES_DIR is not set: the fixture divero is required");
        }
        return ReadFile(std::string(services) + "/divero/ports.json");
    }();
    return s_ports;
}

// Both driver managers read the driver list at each connect.
void RegisterDiveroLibrary()
{
    InterfaceTest::Api();
    std::ofstream(InterfaceTest::FilesFolder() + "odbcinst.ini", std::ios::app)
        << "\n[DiveroConversion]\nDriver=" DIVERO_ODBC_LIBRARY "\n";
}

}  // namespace

std::string DiveroConnectionString()
{
    static const std::string s_text = []()
    {
        RegisterDiveroLibrary();
        const std::string& ports = PortsFile();
        return "DRIVER={DiveroConversion};AwsRegion=" + JsonString(ports, "region") +
               ";EndpointOverride=" + JsonString(ports, "endpoint") +
               ";StreamingEndpointOverride=" + JsonString(ports, "stream_endpoint") +
               ";TrustedCerts=" + JsonString(ports, "ca_file") +
               ";AuthenticationType=IAM Credentials;UID=" + JsonString(ports, "access_key_id") +
               ";PWD=" + JsonString(ports, "secret_access_key") +
               ";S3OutputLocation=s3://conversion-bucket/results/;Schema=default;";
    }();
    return s_text;
}

ScriptedValue::ScriptedValue(const std::string& in_type, const char* in_value)
{
    static std::atomic<int> s_count(0);
    const std::string marker =
        "conversion-" + std::to_string(::getpid()) + "-" + std::to_string(s_count.fetch_add(1));
    m_query = "SELECT v FROM scripted -- " + marker;
    const std::string folder = JsonString(PortsFile(), "scripts_dir");
    m_path = folder + "/" + marker + ".json";
    const std::string value = (nullptr == in_value) ? std::string("null") : JsonText(in_value);
    {
        std::ofstream script(m_path + ".tmp");
        script << "{\"match\": " << JsonText(m_query) << ", \"queued_seconds\": 0, \"running_seconds\": 0, "
               << "\"columns\": [{\"name\": \"v\", \"type\": " << JsonText(in_type) << "}], "
               << "\"rows\": [[" << value << "]]}";
    }
    // Whole or not at all: the service reads the folder at every request.
    std::rename((m_path + ".tmp").c_str(), m_path.c_str());
}

ScriptedValue::~ScriptedValue()
{
    ::unlink(m_path.c_str());
}

}  // namespace ConversionTest

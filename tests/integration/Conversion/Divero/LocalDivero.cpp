// The local Divero service as a driver manager reaches it: the test DSN on the Divero library,
// scripted one-column results.
#include "integration/Conversion/Divero/LocalDivero.h"

#include "integration/Support/OdbcApi.h"

#include <stdio.h>

namespace ConversionTest
{

namespace
{

// Bytes from 0x20 up, UTF-8 sequences among them, pass unchanged. The cast to unsigned char
// matters: where char is signed, 0xF0 would be negative and be taken for a control character.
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

std::string ScriptFor(const std::string& in_query, const std::string& in_type, const char* in_value)
{
    // A null pointer becomes the bare JSON null, while an empty string becomes a pair of quotes.
    const std::string value = (nullptr == in_value) ? std::string("null") : JsonText(in_value);
    return "{\"match\": " + JsonText(in_query) + ", \"queued_seconds\": 0, \"running_seconds\": 0, " +
           "\"columns\": [{\"name\": \"v\", \"type\": " + JsonText(in_type) + "}], " + "\"rows\": [[" + value +
           "]]}";
}

}  // namespace

std::string DiveroConnectionString()
{
    return "DSN=" + InterfaceTest::DataSourceName() + ";";
}

// The script matches on m_query, so m_query has to be declared before m_script: members are
// initialized in the order of declaration.
ScriptedValue::ScriptedValue(const std::string& in_type, const char* in_value)
    : m_query(LocalDivero::UniqueSql("SELECT v FROM scripted")),
      m_script(LocalDivero::UniqueName("conversion"), ScriptFor(m_query, in_type, in_value))
{
}

}  // namespace ConversionTest

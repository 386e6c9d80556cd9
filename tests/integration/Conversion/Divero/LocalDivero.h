// The local Divero service as a driver manager reaches it: the Divero library registered beside the test
// library, a connection string, scripted one-column results.
#pragma once

#include <string>

namespace ConversionTest
{

// A DSN-less connection string on the Divero library for the local service
// of the fixture "divero"; the first call registers the library.
std::string DiveroConnectionString();

// A query text of its own whose result the service answers at once: one
// column "v" of the Divero type given, one row holding the value's text
// (or NULL). The script is removed with the object.
class ScriptedValue
{
public:
    ScriptedValue(const std::string& in_type, const char* in_value);
    ~ScriptedValue();

    ScriptedValue(const ScriptedValue&) = delete;
    ScriptedValue& operator=(const ScriptedValue&) = delete;

    const std::string& Query() const { return m_query; }

private:
    std::string m_query;
    std::string m_path;
};

}  // namespace ConversionTest

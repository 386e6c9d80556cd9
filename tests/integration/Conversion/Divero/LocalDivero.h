// The local Divero service as a driver manager reaches it: the test DSN on the Divero library,
// scripted one-column results.
#pragma once

#include "fakes/ServiceClients/LocalDivero.h"

#include <string>

namespace ConversionTest
{

// A connection string on the test DSN, which names the Divero library and the
// local service of the fixture "divero".
std::string DiveroConnectionString();

// A query text of its own whose result the service answers at once: one
// column "v" of the Divero type given, one row holding the value's text
// (or NULL). The script is removed with the object.
class ScriptedValue
{
public:
    ScriptedValue(const std::string& in_type, const char* in_value);

    ScriptedValue(const ScriptedValue&) = delete;
    ScriptedValue& operator=(const ScriptedValue&) = delete;

    const std::string& Query() const { return m_query; }

private:
    std::string m_query;
    LocalDivero::Script m_script;
};

}  // namespace ConversionTest

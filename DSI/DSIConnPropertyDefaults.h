// The constant defaults of the connection properties.
#pragma once

#include "DSI/DSIConnPropertyKey.h"
#include "Support/AttributeType.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace DSI
{

// The plain default of one connection property: an integer of the given type,
// or, for ATTR_WSTRING, the ASCII text.
struct DSIConnPropertyDefault
{
    DSIConnPropertyKey m_key;
    Support::AttributeType m_type;
    std::uint64_t m_integer;
    const char* m_text;
};

// Every key whose default is a constant, in key order. The property groups
// (catalog, read-only, schema, procedures), the collation sequence, the driver
// name and version and the application encoding are derived when set.
const std::vector<DSIConnPropertyDefault>& GetDSIConnPropertyDefaults();

}  // namespace DSI
}  // namespace Orlek

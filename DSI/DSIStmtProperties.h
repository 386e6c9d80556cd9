#pragma once

#include "DSI/DSIStmtPropertyKey.h"
#include "Support/AutoValueMap.h"

#include <cstdint>
#include <map>

namespace Orlek
{
namespace DSI
{

// The statement attribute map, the limits of the limited properties and the
// default of every statement property. Read-only once built.
class DSIStmtProperties
{
public:
    typedef Support::AutoValueMap<DSIStmtPropertyKey, Support::AttributeData> DefaultMap;

    static const DSIStmtProperties& GetInstance();

    // True and the key when mapped; out_key is left alone otherwise.
    bool MapStmtAttrKeyToDSIStmtPropKey(std::int32_t in_attribute, DSIStmtPropertyKey& out_key) const;

    bool MapDSIStmtPropKeyToDSIStmtPropLimitations(DSIStmtPropertyKey in_key,
                                                   DSIStmtPropertyLimitKeys& out_limitKeys) const;

    // Owned by this object.
    const DefaultMap& GetDefaultStatementProperties() const { return m_defaults; }

private:
    DSIStmtProperties();

    std::map<std::int32_t, DSIStmtPropertyKey> m_attributeMap;
    std::map<DSIStmtPropertyKey, DSIStmtPropertyLimitKeys> m_limitMap;
    DefaultMap m_defaults;
};

}  // namespace DSI
}  // namespace Orlek

// The base of the attribute stores of environments, connections and statements.
#pragma once

#include "ODBC/Attributes/IAttributeChangedListener.h"
#include "Support/AttributeData.h"
#include "Support/AttributeValueMap.h"
#include "Support/AutoPtr.h"
#include "Support/CriticalSection.h"

#include <sql.h>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace Orlek
{
namespace Support
{
class IWarningListener;
}  // namespace Support

namespace ODBC
{

// The message key of every refusal of an unknown attribute id (HY092).
extern const char* const OdbcErrInvalidAttrIdent;

// Keeps the attribute values the ODBC layer holds itself, tells listeners of
// every successful set, and converts between application arguments and
// typed values. Subclasses take m_criticalSection in their get and set; a
// getter hands out the value shared (Support::AttributeValue), never a
// pointer into the store, because a set on the connection's thread may
// replace it while the reader still reads.
class Attributes : public IAttributeChangedListener
{
public:
    // The listener (the handle's diagnostics) is not owned.
    Attributes(Support::IWarningListener* in_warningListener, Support::LockRank in_rank);
    ~Attributes() override;

    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;

    virtual void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                              SQLINTEGER* out_stringLength) = 0;
    virtual void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) = 0;

    // A listener is registered at most once; none is owned.
    void RegisterListener(IAttributeChangedListener* in_listener);
    virtual void UnregisterListener(IAttributeChangedListener* in_listener);

    // Writes a value into an application's buffer: integers in their width,
    // strings as SQLWCHAR with lengths in bytes. A null buffer still reports
    // the length; a cut string posts 01004 on the listener.
    static void ExtractAttrData(Support::IWarningListener* in_warningListener,
                                const Support::AttributeData& in_value, SQLINTEGER in_bufferLength,
                                SQLPOINTER out_value, SQLINTEGER* out_stringLength);

    // Reads an application's set-attribute argument: integers travel in the
    // pointer itself, strings are SQLWCHAR text with a length in bytes. The
    // caller owns the result.
    static Support::AttributeData* MakeNewAttrData(SQLPOINTER in_value, Support::AttributeType in_type,
                                                   SQLINTEGER in_stringLength);

protected:
    void NotifyAttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength);

    Support::AttributeValueMap<std::int32_t> m_attributeValues;
    // In the order they came, each with its place: a connection's store has one listener per statement,
    // and each statement's removal finds its own at once.
    std::list<IAttributeChangedListener*> m_listeners;
    std::unordered_map<IAttributeChangedListener*, std::list<IAttributeChangedListener*>::iterator>
        m_listenerPlaces;
    Support::IWarningListener* m_warningListener;
    Support::CriticalSection m_criticalSection;
};

}  // namespace ODBC
}  // namespace Orlek

// The base of the attribute stores of environments, connections and statements.
#include "ODBC/Attributes/Attributes.h"

#include "ODBC/CInterface/OrlekWStringHelper.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ComponentId.h"
#include "Support/ErrorException.h"
#include "Support/IODBCStringConverter.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/Trace.h"
#include "Support/orlek_wstring.h"

#include <cstring>
#include <iterator>

namespace Orlek
{
namespace ODBC
{

using Support::AttributeData;
using Support::VoidPtrConverter;

// Moves attribute values between an application's raw ODBC arguments and typed AttributeData
// objects, and tells registered listeners about attribute changes. MakeNewAttrData turns a set
// argument into a typed value and ExtractAttrData writes such a value into an application buffer;
// both choose their path by the type tag and touch no member state. The listener list and its
// index of positions are changed together here under m_criticalSection, which notification also
// holds, so registering, removing and notifying exclude one another across threads.
const char* const OdbcErrInvalidAttrIdent = MSG_KEY("InvalidAttrIdent");

namespace
{

// T alone decides how many bytes are written and reported, so callers name it explicitly:
// std::int16_t writes 2 bytes and reports 2. No buffer length is taken, so a non-null out_value
// must have room for sizeof(T) bytes.
template <typename T>
void WriteFixed(SQLPOINTER out_value, SQLINTEGER* out_stringLength, T in_number)
{
    if (nullptr != out_value)
    {
        // A byte copy works at any alignment of the application's buffer; a store through a cast
        // pointer would need the alignment of T.
        std::memcpy(out_value, &in_number, sizeof(in_number));
    }
    if (nullptr != out_stringLength)
    {
        *out_stringLength = static_cast<SQLINTEGER>(sizeof(in_number));
    }
}

AttributeData* MakeWStringAttrData(SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    // The AutoPtr owns the string while the conversion runs, so an exception there does not leak
    // it; Detach then gives it up to the attribute data.
    Support::AutoPtr<Support::orlek_wstring> text(new Support::orlek_wstring());
    Support::Platform::s_platform->GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        in_value, in_stringLength, true, *text);
    return AttributeData::MakeNewWStringAttributeData(text.Detach());
}

}  // namespace

Attributes::Attributes(Support::IWarningListener* in_warningListener, Support::LockRank in_rank)
    : m_warningListener(in_warningListener), m_criticalSection(in_rank)
{
}

Attributes::~Attributes() {}

// A connection's statements join and leave its listeners under the connection's statement lock, not the
// lock a change of the connection's attributes holds: the listeners go under the attributes' own lock.
void Attributes::RegisterListener(IAttributeChangedListener* in_listener)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    // A repeated registration keeps the listener's first place, so it is notified once per change
    // and a single removal is enough.
    if (0 != m_listenerPlaces.count(in_listener))
    {
        return;
    }
    m_listeners.push_back(in_listener);
    try
    {
        // The index can keep list iterators because those of std::list stay valid while other
        // elements come and go.
        m_listenerPlaces.emplace(in_listener, std::prev(m_listeners.end()));
    }
    catch (...)
    {
        // The lock is still held, so the last element is the one just added. Left in the list
        // without an index entry, it would go on being notified and UnregisterListener could not
        // find it.
        m_listeners.pop_back();
        throw;
    }
}

void Attributes::UnregisterListener(IAttributeChangedListener* in_listener)
{
    Support::CriticalSectionLock lock(m_criticalSection);
    const auto found = m_listenerPlaces.find(in_listener);
    if (m_listenerPlaces.end() != found)
    {
        // The list element goes first because its iterator is stored in the index entry erased
        // next. An unknown listener is ignored.
        m_listeners.erase(found->second);
        m_listenerPlaces.erase(found);
    }
}

void Attributes::NotifyAttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                        SQLINTEGER in_stringLength)
{
    // Held through all callbacks, so no other thread can remove a listener in mid-loop. A callback
    // must not unregister itself from this store, as that would invalidate the iterator the loop
    // stands on.
    Support::CriticalSectionLock lock(m_criticalSection);
    for (IAttributeChangedListener* listener : m_listeners)
    {
        listener->AttributeChanged(in_attribute, in_value, in_stringLength);
    }
}

void Attributes::ExtractAttrData(Support::IWarningListener* in_warningListener, const AttributeData& in_value,
                                 SQLINTEGER in_bufferLength, SQLPOINTER out_value,
                                 SQLINTEGER* out_stringLength)
{
    switch (in_value.GetType())
    {
        case Support::ATTR_POINTER:
            // Writes the stored address itself, not the data it points to.
            return WriteFixed<std::uintptr_t>(out_value, out_stringLength, in_value.GetPointerValue());
        case Support::ATTR_WSTRING:
        {
            // A string value may hold no string at all: it reads as the null string.
            const Support::orlek_wstring* text = in_value.GetWStringValue();
            return OrlekWStringHelper::ExtractWStringForODBCReturnValue(
                (nullptr == text) ? Support::orlek_wstring() : *text, false,
                static_cast<SQLWCHAR*>(out_value), in_bufferLength, out_stringLength, in_warningListener,
                nullptr);
        }
        case Support::ATTR_INT32:
            return WriteFixed<std::int32_t>(out_value, out_stringLength, in_value.GetInt32Value());
        case Support::ATTR_UINT32:
            return WriteFixed<std::uint32_t>(out_value, out_stringLength, in_value.GetUInt32Value());
        case Support::ATTR_INT16:
            return WriteFixed<std::int16_t>(out_value, out_stringLength, in_value.GetInt16Value());
        case Support::ATTR_UINT16:
            return WriteFixed<std::uint16_t>(out_value, out_stringLength, in_value.GetUInt16Value());
        case Support::ATTR_INT_NATIVE:
            return WriteFixed<std::int64_t>(out_value, out_stringLength, in_value.GetIntNativeValue());
        case Support::ATTR_UINT_NATIVE:
            return WriteFixed<std::uint64_t>(out_value, out_stringLength, in_value.GetUIntNativeValue());
        default:
            // Thrown before either output is touched.
            ORLEK_THROW(ODBCInternalException(MSG_KEY("AttrDataTypeNotRecog")));
    }
}

// in_stringLength matters only for ATTR_WSTRING; the other types ignore it.
AttributeData* Attributes::MakeNewAttrData(SQLPOINTER in_value, Support::AttributeType in_type,
                                           SQLINTEGER in_stringLength)
{
    switch (in_type)
    {
        case Support::ATTR_POINTER:
            // Only the address is kept, so whatever it points to must outlive its use through this
            // value.
            return AttributeData::MakeNewPointerAttributeData(reinterpret_cast<std::uintptr_t>(in_value));
        case Support::ATTR_WSTRING:
            return MakeWStringAttrData(in_value, in_stringLength);
        case Support::ATTR_INT32:
            return AttributeData::MakeNewInt32AttributeData(VoidPtrConverter::GetInt32FromVoidPtr(in_value));
        case Support::ATTR_UINT32:
            return AttributeData::MakeNewUInt32AttributeData(
                VoidPtrConverter::GetUInt32FromVoidPtr(in_value));
        case Support::ATTR_INT16:
            return AttributeData::MakeNewInt16AttributeData(VoidPtrConverter::GetInt16FromVoidPtr(in_value));
        case Support::ATTR_UINT16:
            return AttributeData::MakeNewUInt16AttributeData(
                VoidPtrConverter::GetUInt16FromVoidPtr(in_value));
        case Support::ATTR_INT_NATIVE:
            // The pointer's bits are the number: with 64-bit pointers, an argument made from -1 is
            // stored as -1 here but as 18446744073709551615 under ATTR_UINT_NATIVE.
            return AttributeData::MakeNewIntNativeAttributeData(reinterpret_cast<std::intptr_t>(in_value));
        case Support::ATTR_UINT_NATIVE:
            return AttributeData::MakeNewUIntNativeAttributeData(reinterpret_cast<std::uintptr_t>(in_value));
        default:
            ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                                MSG_KEY("AttrTypeNotSupported")));
    }
}

}  // namespace ODBC
}  // namespace Orlek

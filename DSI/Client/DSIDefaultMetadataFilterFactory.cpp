/*
 * Each call allocates one concrete filter and hands it to the caller, who must delete it. The
 * calls share only the connection, which is passed to every filter, and nothing made here is
 * remembered. A method forwards just the arguments that its kind uses and leaves the others
 * unnamed.
 */
#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"

#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

DSIDefaultMetadataFilterFactory::DSIDefaultMetadataFilterFactory(IConnection* in_connection)
    : m_connection(in_connection)
{
    // Every method dereferences the pointer without another check, so null has to be stopped here.
    ORLEK_ASSERT(m_connection);
}

// The connection is borrowed and the filters belong to their callers, so there is nothing to
// release.
DSIDefaultMetadataFilterFactory::~DSIDefaultMetadataFilterFactory() {}

DSIMetadataFilter* DSIDefaultMetadataFilterFactory::CreateOrdinaryFilter(
    const Support::orlek_wstring& in_filterValue, const Support::orlek_wstring&,
    const Support::orlek_wstring&, DSIMetadataTableID, DSIOutputMetadataColumnTag in_tag,
    bool in_isWide) const
{
    // Neither the escape nor the quote character goes along.
    return new OAMetadataFilter(*m_connection, in_filterValue, in_tag, in_isWide);
}

DSIMetadataFilter* DSIDefaultMetadataFilterFactory::CreatePatternValueFilter(
    const Support::orlek_wstring& in_filterValue, const Support::orlek_wstring& in_escapeChar,
    const Support::orlek_wstring&, DSIMetadataTableID, DSIOutputMetadataColumnTag in_tag,
    bool in_isWide) const
{
    // The only kind that receives the escape character; the quote character is dropped.
    return new PVMetadataFilter(*m_connection, in_filterValue, in_escapeChar, in_tag, in_isWide);
}

DSIMetadataFilter* DSIDefaultMetadataFilterFactory::CreateIdentifierFilter(
    const Support::orlek_wstring& in_filterValue, const Support::orlek_wstring&,
    const Support::orlek_wstring& in_identifierQuoteChar, DSIMetadataTableID,
    DSIOutputMetadataColumnTag in_tag, bool in_isWide) const
{
    // Takes the quote character in place of the escape character.
    return new IDMetadataFilter(*m_connection, in_filterValue, in_identifierQuoteChar, in_tag, in_isWide);
}

DSIMetadataFilter* DSIDefaultMetadataFilterFactory::CreateValueListFilter(
    const Support::orlek_wstring& in_filterValue, const Support::orlek_wstring&,
    const Support::orlek_wstring& in_identifierQuoteChar, DSIMetadataTableID,
    DSIOutputMetadataColumnTag in_tag, bool in_isWide) const
{
    // Same arguments as an identifier filter: the quote character but no escape character.
    return new VLMetadataFilter(*m_connection, in_filterValue, in_identifierQuoteChar, in_tag, in_isWide);
}

DSIMetadataFilter* DSIDefaultMetadataFilterFactory::CreateSmallIntFilter(DSIMetadataTableID,
                                                                         DSIOutputMetadataColumnTag in_tag,
                                                                         std::int16_t in_filterValue) const
{
    return new SmallIntMetadataFilter(*m_connection, in_tag, in_filterValue);
}

}  // namespace DSI
}  // namespace Orlek

/*
 * Implements the filter factory interface with the standard filter classes. The code that builds a
 * catalog call's filter list picks one method for each argument, passes the full set of arguments
 * and takes ownership of the filter returned. The methods are const and the one field is set in
 * the constructor, so one factory can serve many catalog calls while its connection lives.
 */
#pragma once

#include "DSI/Client/IMetadataFilterFactory.h"

namespace Orlek
{
namespace DSI
{

class IConnection;

// Makes the five standard filter kinds over one connection; ignores the
// catalog table.
class DSIDefaultMetadataFilterFactory : public IMetadataFilterFactory
{
public:
    // The connection is not owned and must not be null.
    explicit DSIDefaultMetadataFilterFactory(IConnection* in_connection);
    ~DSIDefaultMetadataFilterFactory() override;

    // The escape and quote characters are accepted for the interface's sake and ignored.
    DSIMetadataFilter* CreateOrdinaryFilter(const Support::orlek_wstring& in_filterValue,
                                            const Support::orlek_wstring& in_escapeChar,
                                            const Support::orlek_wstring& in_identifierQuoteChar,
                                            DSIMetadataTableID in_tableId, DSIOutputMetadataColumnTag in_tag,
                                            bool in_isWide) const override;

    // Uses the escape character and ignores the quote character.
    DSIMetadataFilter* CreatePatternValueFilter(const Support::orlek_wstring& in_filterValue,
                                                const Support::orlek_wstring& in_escapeChar,
                                                const Support::orlek_wstring& in_identifierQuoteChar,
                                                DSIMetadataTableID in_tableId,
                                                DSIOutputMetadataColumnTag in_tag,
                                                bool in_isWide) const override;

    // Uses the quote character and ignores the escape character.
    DSIMetadataFilter* CreateIdentifierFilter(const Support::orlek_wstring& in_filterValue,
                                              const Support::orlek_wstring& in_escapeChar,
                                              const Support::orlek_wstring& in_identifierQuoteChar,
                                              DSIMetadataTableID in_tableId,
                                              DSIOutputMetadataColumnTag in_tag,
                                              bool in_isWide) const override;

    // The whole list arrives as one text; the quote character is used, the escape character is
    // not.
    DSIMetadataFilter* CreateValueListFilter(const Support::orlek_wstring& in_filterValue,
                                             const Support::orlek_wstring& in_escapeChar,
                                             const Support::orlek_wstring& in_identifierQuoteChar,
                                             DSIMetadataTableID in_tableId, DSIOutputMetadataColumnTag in_tag,
                                             bool in_isWide) const override;

    // Takes a number, so there is no text, width flag or special character to pass.
    DSIMetadataFilter* CreateSmallIntFilter(DSIMetadataTableID in_tableId, DSIOutputMetadataColumnTag in_tag,
                                            std::int16_t in_filterValue) const override;

private:
    // Dereferenced by every create method, so it must outlive the factory.
    IConnection* m_connection;
};

}  // namespace DSI
}  // namespace Orlek

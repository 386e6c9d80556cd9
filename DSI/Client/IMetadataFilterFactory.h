/*
 * Declares the interface through which the filters of catalog arguments are made, with one method
 * for each way an argument can be read. The four text methods share one parameter list, so a
 * caller can choose between them without preparing different arguments. The numeric method takes a
 * plain number instead of text. The methods are const, so making a filter leaves the factory's
 * visible state alone.
 */
#pragma once

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// A forward declaration is enough here because only pointers are returned; code that deletes a
// filter needs the full definition.
class DSIMetadataFilter;

// Makes the filters of catalog-function arguments; a connection hands out
// one, so that a data source can supply filters of its own. Every filter is
// owned by the caller.
class IMetadataFilterFactory
{
public:
    // Virtual, so that an implementation can be deleted through this interface.
    virtual ~IMetadataFilterFactory() {}

    // For a name taken literally. OAMetadataFilter, which matches this way, needs neither escape
    // nor quote text, but both are passed so that an implementation can use them.
    virtual DSIMetadataFilter* CreateOrdinaryFilter(const Support::orlek_wstring& in_filterValue,
                                                    const Support::orlek_wstring& in_escapeChar,
                                                    const Support::orlek_wstring& in_identifierQuoteChar,
                                                    DSIMetadataTableID in_tableId,
                                                    DSIOutputMetadataColumnTag in_tag,
                                                    bool in_isWide) const = 0;

    // For an ODBC search pattern, where % and _ are wildcards unless the escape text precedes
    // them.
    virtual DSIMetadataFilter* CreatePatternValueFilter(const Support::orlek_wstring& in_filterValue,
                                                        const Support::orlek_wstring& in_escapeChar,
                                                        const Support::orlek_wstring& in_identifierQuoteChar,
                                                        DSIMetadataTableID in_tableId,
                                                        DSIOutputMetadataColumnTag in_tag,
                                                        bool in_isWide) const = 0;

    // For an argument read as an identifier, where the quote text decides which part of it counts,
    // as in IDMetadataFilter.
    virtual DSIMetadataFilter* CreateIdentifierFilter(const Support::orlek_wstring& in_filterValue,
                                                      const Support::orlek_wstring& in_escapeChar,
                                                      const Support::orlek_wstring& in_identifierQuoteChar,
                                                      DSIMetadataTableID in_tableId,
                                                      DSIOutputMetadataColumnTag in_tag,
                                                      bool in_isWide) const = 0;

    // For an argument that lists several accepted values in one text.
    virtual DSIMetadataFilter* CreateValueListFilter(const Support::orlek_wstring& in_filterValue,
                                                     const Support::orlek_wstring& in_escapeChar,
                                                     const Support::orlek_wstring& in_identifierQuoteChar,
                                                     DSIMetadataTableID in_tableId,
                                                     DSIOutputMetadataColumnTag in_tag,
                                                     bool in_isWide) const = 0;

    // A plain number has no null form, so unlike the text arguments it cannot itself say "no
    // restriction".
    virtual DSIMetadataFilter* CreateSmallIntFilter(DSIMetadataTableID in_tableId,
                                                    DSIOutputMetadataColumnTag in_tag,
                                                    std::int16_t in_filterValue) const = 0;
};

}  // namespace DSI
}  // namespace Orlek

/*
 * Builds the restriction map in two passes. First each filter is sent through Accept, which leads
 * back to the Visit overload for its class, and that overload decides whether the value goes into
 * the map under the filter's tag. Then a few arguments are copied straight from the argument list
 * for the tables that need them. Both passes write into the caller's map by assignment, so a later
 * value for the same tag replaces an earlier one.
 */
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"

#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

namespace
{
// Takes an untyped pointer so that one check serves the filter base class and each concrete filter
// class.
void CheckFilter(const void* in_filter)
{
    if (nullptr == in_filter)
    {
        ORLEK_THROW(DSIException(MSG_KEY("InvalidFilterInMetadataRestrictionGenerator")));
    }
}
}  // namespace

DSIMetadataRestrictionGenerator::DSIMetadataRestrictionGenerator(DSIMetadataRestrictions& io_restrictions,
                                                                 bool in_isDSIFiltering)
    : m_restrictions(io_restrictions), m_isDSIFiltering(in_isDSIFiltering)
{
}

void DSIMetadataRestrictionGenerator::SetUInt16Argument(DSIOutputMetadataColumnTag in_tag,
                                                        const std::vector<Support::Variant>& in_arguments,
                                                        std::size_t in_index)
{
    // A short argument list leaves the tag out of the map instead of failing: with three
    // arguments, index 5 writes nothing.
    if (in_index >= in_arguments.size())
    {
        return;
    }
    m_restrictions[in_tag] =
        Support::NumberConverter::ConvertUInt16ToWString(in_arguments[in_index].GetUInt16Value());
}

void DSIMetadataRestrictionGenerator::PopulateDSIInputFilterMap(
    DSIMetadataTableID in_tableId, const std::vector<Support::Variant>& in_arguments,
    const std::vector<DSIMetadataFilter*>& in_filters)
{
    for (const DSIMetadataFilter* filter : in_filters)
    {
        // Must come before Accept, which is called through the pointer. Entries written for
        // earlier filters stay in the map when this throws.
        CheckFilter(filter);
        filter->Accept(this);
    }
    switch (in_tableId)
    {
        case DSI_SCHEMAONLY_METADATA:
            // The tag is always set for this table: without arguments it gets a
            // default-constructed string, so a lookup finds an entry either way.
            m_restrictions[DSI_TAG_TABLE_CAT] =
                in_arguments.empty() ? Support::orlek_wstring() : in_arguments[0].GetWStringValue();
            break;
        case DSI_SPECIAL_COLUMNS_METADATA:
            // The indexes are positions in the argument list, here 0 and 5 and for statistics 3
            // and 4, so they must follow any change in argument order.
            SetUInt16Argument(DSI_TAG_IDENTIFIER_TYPE_ARG, in_arguments, 0);
            SetUInt16Argument(DSI_TAG_NULLABLE_ARG, in_arguments, 5);
            break;
        case DSI_STATISTICS_METADATA:
            SetUInt16Argument(DSI_TAG_UNIQUE_ARG, in_arguments, 3);
            SetUInt16Argument(DSI_TAG_RESERVED_ARG, in_arguments, 4);
            break;
        default:
            break;
    }
}

void DSIMetadataRestrictionGenerator::SetStringRestriction(const StringMetadataFilter* in_filter)
{
    Support::orlek_wstring value;
    in_filter->GetStringFilterValue(value);
    // A null value means no restriction and leaves any existing entry for the tag untouched.
    if (!value.IsNull())
    {
        m_restrictions[in_filter->GetTag()] = value;
    }
}

void DSIMetadataRestrictionGenerator::Visit(const IDMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    SetStringRestriction(in_filter);
}

void DSIMetadataRestrictionGenerator::Visit(const OAMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    SetStringRestriction(in_filter);
}

void DSIMetadataRestrictionGenerator::Visit(const PVMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    // With filtering done here, a pattern that has wildcards is no exact key and is left out; one
    // without wildcards still goes in.
    if (!m_isDSIFiltering || !in_filter->HasSearchPattern())
    {
        SetStringRestriction(in_filter);
    }
}

void DSIMetadataRestrictionGenerator::Visit(const SmallIntMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    m_restrictions[in_filter->GetTag()] =
        Support::NumberConverter::ConvertInt16ToWString(in_filter->GetInt16FilterValue());
}

void DSIMetadataRestrictionGenerator::Visit(const VLMetadataFilter* in_filter)
{
    CheckFilter(in_filter);
    // Unlike the pattern case above, the text is never examined: while filtering is done here, the
    // value stays out of the map.
    if (!m_isDSIFiltering)
    {
        SetStringRestriction(in_filter);
    }
}

}  // namespace DSI
}  // namespace Orlek

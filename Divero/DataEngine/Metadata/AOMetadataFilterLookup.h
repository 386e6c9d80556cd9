// The filter of a catalog function's argument, found by the output column it restricts.
#pragma once

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "Divero/DataEngine/Metadata/AOMetadataHelperUtilities.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{
// Null when no filter restricts the column.
inline const DSI::DSIMetadataFilter* FindFilter(const std::vector<DSI::DSIMetadataFilter*>& in_filters,
                                                DSI::DSIOutputMetadataColumnTag in_tag)
{
    for (const DSI::DSIMetadataFilter* filter : in_filters)
    {
        if ((nullptr != filter) && (in_tag == filter->GetTag()))
        {
            return filter;
        }
    }
    return nullptr;
}

// A missing filter lets every name pass.
inline bool Passes(const DSI::DSIMetadataFilter* in_filter, const std::string& in_text)
{
    return (nullptr == in_filter) || AOMetadataHelperUtilities::isMetdataFilterMatched(*in_filter, in_text);
}
}  // namespace Divero
}  // namespace Orlek

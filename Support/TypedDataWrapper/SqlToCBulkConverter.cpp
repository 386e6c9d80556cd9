// The failures of the bulk converter's dispatch on the segment kind.
#include "Support/SqlToCBulkConverter.h"

#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{

namespace
{

// The header that holds the dispatch, as the message parameters name it.
const char BULK_CONVERTER_SOURCE[] = "Include/Support/SqlToCBulkConverter";

orlek_wstring LineParam(int in_line)
{
    return orlek_wstring(std::to_string(in_line));
}

}  // namespace

void ThrowUnknownColumnSegmentKind(int in_line)
{
    const std::vector<orlek_wstring> msgParams = {orlek_wstring(BULK_CONVERTER_SOURCE), LineParam(in_line)};
    if (0 != orlek_trace_mode)
    {
        orlek_trace(1, "Convert", BULK_CONVERTER_SOURCE, in_line, "Throwing: %s",
                    "InvalidArgumentException(SI_ERR_INVALID_ARG, msgParams)");
    }
    throw InvalidArgumentException(SupportError(SI_ERR_INVALID_ARG), msgParams);
}

void ThrowUnhandledCustomColumnSegment(int in_line)
{
    const std::vector<orlek_wstring> msgParams = {orlek_wstring("SqlToCBulkConverter::ConvertCustom"),
                                                  orlek_wstring(BULK_CONVERTER_SOURCE), LineParam(in_line)};
    if (0 != orlek_trace_mode)
    {
        orlek_trace(1, "ConvertCustom", BULK_CONVERTER_SOURCE, in_line, "Throwing: %s",
                    "InvalidOperationException(SI_ERR_INVALID_OPR, msgParams)");
    }
    throw InvalidOperationException(SupportError(SI_ERR_INVALID_OPR), msgParams);
}

}  // namespace Support
}  // namespace Orlek

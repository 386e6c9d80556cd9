/*
 * Builds and throws the two exceptions for a number that names no catalog table or no output
 * column. Each turns the offending number into text as the message's only parameter, and neither
 * returns to its caller.
 */
#include "DSI/Client/CatalogFailures.h"

#include "DSI/DSIException.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/Trace.h"

#include <vector>

namespace Orlek
{
namespace DSI
{

void ThrowInvalidMetadataTableID(std::int32_t in_tableId)
{
    ORLEK_THROW(DSIException(MSG_KEY("InvalidMetadataTableID"),
                             {Support::NumberConverter::ConvertInt32ToWString(in_tableId)}));
}

void ThrowInvalidColumnTag(std::int32_t in_tag)
{
    ORLEK_THROW(
        DSIException(MSG_KEY("InvalidColumnTag"), {Support::NumberConverter::ConvertInt32ToWString(in_tag)}));
}

}  // namespace DSI
}  // namespace Orlek

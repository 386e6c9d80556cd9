/*
 * Gives the filter root a Clone that always throws, so a kind that lacks its own override fails
 * loudly instead of returning null.
 */
#include "DSI/Client/DSIMetadataFilter.h"

#include "Support/ComponentId.h"
#include "Support/SupportExceptions.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

DSIMetadataFilter* DSIMetadataFilter::Clone() const
{
    ORLEK_THROW(Support::InvalidOperationException(
        Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR, Support::SupportError(Support::SI_ERR_INVALID_OPR),
        {"DSIMetadataFilter::Clone", "Client/DSIMetadataFilter", "30"}));
}

}  // namespace DSI
}  // namespace Orlek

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
    std::vector<Support::orlek_wstring> params;
    params.push_back("DSIMetadataFilter::Clone");
    params.push_back("Client/DSIMetadataFilter");
    params.push_back("30");
    ORLEK_THROW(Support::InvalidOperationException(Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR,
                                                   Support::SupportError(Support::SI_ERR_INVALID_OPR),
                                                   params));
}

}  // namespace DSI
}  // namespace Orlek

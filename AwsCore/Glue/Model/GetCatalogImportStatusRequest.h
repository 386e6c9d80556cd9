// Asks whether the catalog's import into Glue has completed; sent without a catalog id.
#pragma once

#include "AwsCore/Glue/GlueRequest.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
class GetCatalogImportStatusRequest : public GlueRequest
{
public:
    const char* GetServiceRequestName() const override { return "GetCatalogImportStatus"; }
    // The empty object "{}".
    Aws::String SerializePayload() const override;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws

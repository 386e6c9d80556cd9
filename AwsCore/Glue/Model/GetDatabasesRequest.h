// Lists the databases of the account's catalog, a page at a time.
#pragma once

#include "AwsCore/Glue/Model/PagedRequest.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
class GetDatabasesRequest : public PagedRequest<GetDatabasesRequest>
{
public:
    const char* GetServiceRequestName() const override { return "GetDatabases"; }
    Aws::String SerializePayload() const override;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws

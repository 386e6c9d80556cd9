// Reads one table's definition.
#pragma once

#include <string>

#include "AwsCore/Glue/GlueRequest.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
// A table is identified by its database and its own name together, so a caller should set both
// before sending.
class GetTableRequest : public GlueRequest
{
public:
    // GlueRequest::GetHeaders appends this name to "AWSGlue." to form the target header, so it
    // must match the operation's name exactly.
    const char* GetServiceRequestName() const override { return "GetTable"; }
    Aws::String SerializePayload() const override;

    const std::string& GetDatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const std::string& in_value) { m_databaseName = in_value; }
    GetTableRequest& WithDatabaseName(const std::string& in_value)
    {
        SetDatabaseName(in_value);
        return *this;
    }

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& in_value) { m_name = in_value; }
    GetTableRequest& WithName(const std::string& in_value)
    {
        SetName(in_value);
        return *this;
    }

private:
    // Starts empty, and no flag records whether it was set.
    std::string m_databaseName;
    std::string m_name;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws

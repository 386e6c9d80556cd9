#pragma once

namespace Orlek
{
namespace Support
{

class SqlData;
class SqlTypeMetadata;

// Chooses the value-buffer class for a metadata's type.
class SqlDataFactory
{
public:
    SqlDataFactory();
    virtual ~SqlDataFactory();

    // A data source's own types; null in the base.
    virtual SqlData* CreateNewCustomSqlData(SqlTypeMetadata* in_metadata);

    // The caller owns the result.
    SqlData* CreateNewSqlData(SqlTypeMetadata* in_metadata);
};

}  // namespace Support
}  // namespace Orlek

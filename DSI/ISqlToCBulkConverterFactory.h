// The per-connection factory of column-at-a-time SQL-to-C converters, and the function in Bulk/ that makes
// it.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/ISqlToCBulkConverter.h"

namespace Orlek
{
namespace Support
{
class IWarningListener;
class SqlCTypeMetadata;
class SqlTypeMetadata;
}  // namespace Support

namespace DSI
{

class IConnection;

class ISqlToCBulkConverterFactory
{
public:
    virtual ~ISqlToCBulkConverterFactory() {}

    // A new converter for the column's SQL type and the binding's C type, owned
    // by the caller; empty when the pair has no bulk conversion. A binding of
    // the default C type takes the SQL type's default.
    virtual Support::AutoPtr<Support::ISqlToCBulkConverter> Create(
        const Support::SqlTypeMetadata& in_sourceMetadata, const Support::SqlCTypeMetadata& in_targetMetadata,
        Support::IWarningListener& io_warningListener) const = 0;
};

// Defined in the Bulk layer, above this one (the DSI to Bulk hook of
// cmake/DiveroLayers.cmake): the factory with its builder table filled. The
// connection is kept, not owned, and asked for its default C types.
Support::AutoPtr<ISqlToCBulkConverterFactory> CreateSqlToCBulkConverterFactory(IConnection& in_connection);

}  // namespace DSI
}  // namespace Orlek

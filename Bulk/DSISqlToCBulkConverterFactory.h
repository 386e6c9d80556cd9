// The bulk converter factory of a connection: one builder table, filled once.
#pragma once

#include "Bulk/SqlToCBulkBuilders.h"
#include "DSI/ISqlToCBulkConverterFactory.h"

namespace Orlek
{
namespace DSI
{

class DSISqlToCBulkConverterFactory : public ISqlToCBulkConverterFactory
{
public:
    explicit DSISqlToCBulkConverterFactory(IConnection& in_connection);

    // The listener is not used: building a converter posts nothing.
    Support::AutoPtr<Support::ISqlToCBulkConverter> Create(
        const Support::SqlTypeMetadata& in_sourceMetadata, const Support::SqlCTypeMetadata& in_targetMetadata,
        Support::IWarningListener& io_warningListener) const override;

private:
    IConnection& m_connection;
    SqlToCBulkBuilderTable m_builders;
};

}  // namespace DSI
}  // namespace Orlek

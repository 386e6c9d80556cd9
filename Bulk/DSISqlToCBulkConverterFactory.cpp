// The bulk converter factory of a connection, and the DSI to Bulk hook that makes it.
#include "Bulk/DSISqlToCBulkConverterFactory.h"

#include "DSI/IConnection.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TypeConversionInfo.h"

namespace Orlek
{
namespace DSI
{

namespace
{

bool IsInTable(Support::TDWType in_type)
{
    return in_type >= 0 && in_type < Support::TDW_TYPE_COUNT;
}

}  // namespace

DSISqlToCBulkConverterFactory::DSISqlToCBulkConverterFactory(IConnection& in_connection)
    : m_connection(in_connection), m_builders()
{
    InitializeSqlToCBulkBuilderTable(m_builders);
}

// The builder sees the C metadata as bound, TDW_C_DEFAULT included.
Support::AutoPtr<Support::ISqlToCBulkConverter> DSISqlToCBulkConverterFactory::Create(
    const Support::SqlTypeMetadata& in_sourceMetadata, const Support::SqlCTypeMetadata& in_targetMetadata,
    Support::IWarningListener&) const
{
    const Support::TDWType sqlType = in_sourceMetadata.GetTDWType();
    Support::TDWType cType = in_targetMetadata.GetTDWType();
    if (Support::TDW_C_DEFAULT == cType)
    {
        // Throws for a SQL type without a default C type (TDW_SQL_NOTYPE).
        cType = m_connection.GetTypeConversionInfo()->GetCDefaultType(sqlType);
    }
    if (!IsInTable(sqlType) || !IsInTable(cType) || nullptr == m_builders[sqlType][cType])
    {
        return Support::AutoPtr<Support::ISqlToCBulkConverter>();
    }
    return m_builders[sqlType][cType](m_connection, in_sourceMetadata, in_targetMetadata);
}

Support::AutoPtr<ISqlToCBulkConverterFactory> CreateSqlToCBulkConverterFactory(IConnection& in_connection)
{
    return Support::AutoPtr<ISqlToCBulkConverterFactory>(new DSISqlToCBulkConverterFactory(in_connection));
}

}  // namespace DSI
}  // namespace Orlek

/*
 * Tests a 16-bit integer column against one argument. The constructor uses the connection's
 * factories to build a SMALLINT cell, GetSqlData exposes that cell, and Filter compares whatever
 * value it holds at the time of the call. The cell is the only state that changes between rows, so
 * an answer from Filter holds just for the value last put there.
 */
#include "DSI/Client/SmallIntMetadataFilter.h"

#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/MetadataFilterLogging.h"
#include "DSI/IConnection.h"
#include "Support/OrlekAbort.h"
#include "Support/SqlData.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TDWType.h"

#include <cstring>
#include <string>

namespace Orlek
{
namespace DSI
{

namespace
{
const std::int16_t SQL_SMALLINT_CODE = 5;
}

SmallIntMetadataFilter::SmallIntMetadataFilter(IConnection& in_connection, DSIOutputMetadataColumnTag in_tag,
                                               std::int16_t in_filterValue)
    : DSIMetadataFilter(in_tag), m_filterValue(in_filterValue), m_connection(in_connection)
{
    Support::SqlTypeMetadataFactory* typeFactory = m_connection.GetSqlTypeMetadataFactory();
    ORLEK_ASSERT(nullptr != typeFactory);
    // The metadata must exist first, because the cell is created from it.
    m_metadata.Attach(
        typeFactory->CreateNewSqlTypeMetadata(SQL_SMALLINT_CODE, false, Support::TDW_BUFFER_OWNED));
    Support::SqlDataFactory* dataFactory = m_connection.GetSqlDataFactory();
    ORLEK_ASSERT(nullptr != dataFactory);
    m_data.Attach(dataFactory->CreateNewSqlData(m_metadata.Get()));
}

SmallIntMetadataFilter::~SmallIntMetadataFilter()
{
    // The cell was built over m_metadata, so it is freed before it.
    m_data.Attach(nullptr);
}

DSIMetadataFilter* SmallIntMetadataFilter::Clone() const
{
    // The copy gets a cell of its own, so filling one filter's cell does not affect the other.
    return new SmallIntMetadataFilter(m_connection, GetTag(), m_filterValue);
}

bool SmallIntMetadataFilter::Filter() const
{
    // A NULL value is judged as NULL, whatever an earlier row left in the cell.
    const bool isNull = m_data.IsNull() || m_data->IsNull() || nullptr == m_data->GetBuffer();
    // With argument 1, SCOPE values 1 and 2 pass and 0 fails, while another column passes 1 alone.
    if (DSI_TAG_SCOPE == GetTag())
    {
        if (isNull)
        {
            return true;
        }
    }
    else if (isNull)
    {
        return false;
    }
    std::int16_t value = 0;
    // isNull has ruled out a null buffer by now. Copying the bytes needs no particular alignment
    // of the buffer.
    std::memcpy(&value, m_data->GetBuffer(), sizeof(value));
    return (DSI_TAG_SCOPE == GetTag()) ? (value >= m_filterValue) : (value == m_filterValue);
}

Support::SqlData* SmallIntMetadataFilter::GetSqlData() const
{
    return m_data.Get();
}

void SmallIntMetadataFilter::LogFilter(Support::ILogger* in_log) const
{
    LogMetadataFilter(in_log, "SmallIntMetadataFilter", "Filter value is ",
                      [this]() { return std::to_string(m_filterValue); });
}

void SmallIntMetadataFilter::Accept(DSIMetadataRestrictionGenerator* in_metadataRestrictionGenerator) const
{
    ORLEK_ASSERT(in_metadataRestrictionGenerator);
    in_metadataRestrictionGenerator->Visit(this);
}

}  // namespace DSI
}  // namespace Orlek

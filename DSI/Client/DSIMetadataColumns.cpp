/*
 * Joins two borrowed lists into one run of columns numbered from 0. Lookup and logging take the
 * output columns first and the custom ones after them. The lists are referenced, not copied, so a
 * later change to either shows at once in the lookup and the count.
 */
#include "DSI/Client/DSIMetadataColumns.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/DSIException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DSI
{

DSIMetadataColumns::DSIMetadataColumns(const std::vector<DSIOutputMetadataColumn*>& in_outputColumns,
                                       const std::vector<DSICustomMetadataColumn*>& in_customColumns)
    : m_outputColumns(in_outputColumns), m_customColumns(in_customColumns)
{
}

DSIMetadataColumns::~DSIMetadataColumns() {}

IColumn* DSIMetadataColumns::GetColumn(std::uint16_t in_column)
{
    if (in_column < m_outputColumns.size())
    {
        return m_outputColumns[in_column];
    }
    // Cannot wrap below zero, since the first test has failed. With 18 output and 2 custom
    // columns, position 19 gives index 1, the second custom column, while 20 gives index 2 and
    // throws.
    const std::size_t customIndex = in_column - m_outputColumns.size();
    if (customIndex < m_customColumns.size())
    {
        return m_customColumns[customIndex];
    }
    ORLEK_THROW(BadColumnException(MSG_KEY("InvalidColumnNum"),
                                   {Support::NumberConverter::ConvertUInt16ToWString(in_column)}));
}

std::uint16_t DSIMetadataColumns::GetColumnCount()
{
    return static_cast<std::uint16_t>(m_outputColumns.size() + m_customColumns.size());
}

void DSIMetadataColumns::LogColumns(Support::ILogger* in_log)
{
    ORLEK_ASSERT(in_log);
    // Only the entrance line is tied to the trace level; the columns are handed the log either
    // way.
    if (Support::LOG_TRACE == in_log->GetLogLevel())
    {
        in_log->LogFunctionEntrance("Orlek::DSI", "DSIMetadataColumns", "LogColumns");
    }
    for (DSIOutputMetadataColumn* column : m_outputColumns)
    {
        column->LogColumn(in_log);
    }
    for (DSICustomMetadataColumn* column : m_customColumns)
    {
        column->LogColumn(in_log);
    }
}

}  // namespace DSI
}  // namespace Orlek

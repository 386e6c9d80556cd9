/*
 * Keeps an ordered list of column pointers and finds them by position or by name. Name lookups in
 * narrow strings are widened first, then a linear search turns the name into an index into the
 * same vector that positional lookups use. The ownership flag fixed at construction decides
 * whether the destructor, and a failed append, delete the columns.
 */
#include "DSI/Client/DSIResultSetColumns.h"

#include "DSI/DSIException.h"
#include "Support/ILogger.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <algorithm>

namespace Orlek
{
namespace DSI
{

namespace
{

const std::size_t RESERVED_COLUMNS = 10;

}  // namespace

DSIResultSetColumns::DSIResultSetColumns(bool in_ownsColumns) : m_ownsColumns(in_ownsColumns)
{
    m_columns.reserve(RESERVED_COLUMNS);
}

DSIResultSetColumns::~DSIResultSetColumns()
{
    if (m_ownsColumns)
    {
        for (IColumn* column : m_columns)
        {
            delete column;
        }
    }
}

IColumn* DSIResultSetColumns::GetColumn(std::uint16_t in_column)
{
    // Positions are 0-based, so with three columns 2 is the last valid one and 3 throws.
    if (in_column >= m_columns.size())
    {
        ORLEK_THROW(BadColumnException(MSG_KEY("InvalidColumnNum"),
                                       {Support::NumberConverter::ConvertUInt16ToWString(in_column)}));
    }
    return m_columns[in_column];
}

std::uint16_t DSIResultSetColumns::GetColumnCount()
{
    return static_cast<std::uint16_t>(m_columns.size());
}

void DSIResultSetColumns::LogColumns(Support::ILogger* in_log)
{
    ORLEK_ASSERT(in_log);
    // Only the entrance line depends on the trace level; the columns are asked to log themselves
    // at every level.
    if (Support::LOG_TRACE == in_log->GetLogLevel())
    {
        in_log->LogFunctionEntrance("Orlek::DSI", "DSIResultSetColumns", "LogColumns");
    }
    for (IColumn* column : m_columns)
    {
        column->LogColumn(in_log);
    }
}

IColumn* DSIResultSetColumns::GetColumn(const std::string& in_name)
{
    return GetColumn(Support::orlek_wstring(in_name));
}

IColumn* DSIResultSetColumns::GetColumn(const Support::orlek_wstring& in_name)
{
    // No bounds check is needed here, because GetColumnIndex either returns the index of an
    // existing column or throws.
    return m_columns[GetColumnIndex(in_name)];
}

std::uint16_t DSIResultSetColumns::GetColumnIndex(const std::string& in_name)
{
    return GetColumnIndex(Support::orlek_wstring(in_name));
}

std::uint16_t DSIResultSetColumns::GetColumnIndex(const Support::orlek_wstring& in_name)
{
    // Positions are 16-bit: columns past the last addressable one cannot be found.
    const std::size_t count = std::min<std::size_t>(m_columns.size(), 65536);
    Support::orlek_wstring name;
    // The search runs from the front and stops at the first match, so a later column with a
    // duplicate name can be reached only by position.
    for (std::size_t index = 0; index < count; ++index)
    {
        m_columns[index]->GetName(name);
        if (name == in_name)
        {
            return static_cast<std::uint16_t>(index);
        }
    }
    ORLEK_THROW(BadColumnException(MSG_KEY("InvalidColumnName"), {in_name}));
}

void DSIResultSetColumns::AddColumn(IColumn* in_column)
{
    ORLEK_ASSERT(in_column);
    try
    {
        m_columns.push_back(in_column);
    }
    catch (...)
    {
        // Growing the vector can throw before the pointer is stored. The destructor would then
        // never see the column, so an owning list deletes it here, while otherwise it stays with
        // the caller.
        if (m_ownsColumns)
        {
            delete in_column;
        }
        throw;
    }
}

}  // namespace DSI
}  // namespace Orlek

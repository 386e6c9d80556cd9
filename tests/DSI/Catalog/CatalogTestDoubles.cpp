/*
 * Provides an in-memory data source for catalog tests and the helpers that turn its results into
 * strings. CatalogHandles builds the chain from driver to statement and then the engine, which
 * makes a FakeMetadataSource from the rows a test has set for a table. The source notes what it
 * was asked in a FakeSourceLog kept by the engine, so a test can still inspect it after the source
 * is gone. ReadAll and ColumnNames read a result through its public interface. A global test
 * environment installs the process-wide services before the first test runs.
 */
#include "CatalogTestDoubles.h"

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/OLEDB/SchemaResultAdapter.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIEnvPropertyKey.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumn.h"
#include "DSI/IResult.h"
#include "Support/AttributeData.h"
#include "Support/EncodingType.h"
#include "Support/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/SqlData.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Orlek
{
namespace DSI
{
namespace CatalogTest
{

namespace
{
// The process services that start-up would install: the platform converters,
// the database wide-character encoding and the SQL type utilities.
class CatalogProcessEnvironment : public ::testing::Environment
{
public:
    // Runs once for the whole test program, because the object is registered with the framework
    // during static initialisation, which also hands over its ownership.
    void SetUp() override
    {
        Support::Platform::InitializePlatform(false);
        Support::orlek_wstring::SetDatabaseWCharEncoding(Support::ENC_UTF16_LE);
        Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::SetInstance(
            new Support::SqlDataTypeUtilities());
        // The schema-rowset adapters make their columns and cells through these.
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::SetInstance(
            new Support::SqlTypeMetadataFactory());
        Support::SingletonWrapperT<Support::SqlDataFactory>::SetInstance(new Support::SqlDataFactory());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse order, with the platform last, so the singletons are destroyed
        // while it is still initialised.
        Support::SingletonWrapperT<Support::SqlDataFactory>::Destroy();
        Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::Destroy();
        Support::SingletonWrapperT<Support::SqlDataTypeUtilities>::Destroy();
        Support::Platform::UninitializePlatform();
    }
};

::testing::Environment* const s_processEnvironment =
    ::testing::AddGlobalTestEnvironment(new CatalogProcessEnvironment());
}  // namespace

// Keeps the formatted message and ignores the namespace, class and function names. Text beyond
// 1023 characters is cut off, since vsnprintf stays within the buffer and ends it with a zero.
void RecordingLogger::LogTrace(const char*, const char*, const char*, const char* in_format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, in_format);
    std::vsnprintf(buffer, sizeof(buffer), in_format, args);
    va_end(args);
    m_traceLines.push_back(buffer);
}

TestDriver::TestDriver()
{
    // Gives the property a value from the start; CatalogHandles replaces it with its own argument.
    SetFilterCatalogRows(1);
}

Support::AttributeValue TestDriver::GetProperty(DSIDriverPropertyKey in_key)
{
    return m_properties.Find(in_key);
}

void TestDriver::SetFilterCatalogRows(std::uint32_t in_value)
{
    m_properties.Set(DSI_DRIVER_FILTER_CATALOG_ROWS,
                     Support::AttributeData::MakeNewUInt32AttributeData(in_value));
}

TestConnection::TestConnection(IEnvironment* in_environment)
    : Fake::FakeConnection(in_environment), m_filterFactory(this)
{
    // Stores a length of 0 under these keys so that each has a value from the start; a test sets
    // another with SetMaxNameLength.
    for (DSIConnPropertyKey key :
         {DSI_CONN_MAX_CATALOG_NAME_LEN, DSI_CONN_MAX_SCHEMA_NAME_LEN, DSI_CONN_MAX_TABLE_NAME_LEN,
          DSI_CONN_MAX_COLUMN_NAME_LEN, DSI_CONN_MAX_USER_NAME_LEN, DSI_CONN_MAX_PROCEDURE_NAME_LEN,
          DSI_CONN_MAX_IDENTIFIER_LEN})
    {
        SetMaxNameLength(key, 0);
    }
}

void TestConnection::SetMaxNameLength(DSIConnPropertyKey in_key, std::uint16_t in_length)
{
    SetProperty(in_key, Support::AttributeData::MakeNewUInt16AttributeData(in_length));
}

// Copies the rows but only points to the log, which must outlive the source because the destructor
// writes to it. A position of -1 means before the first row.
FakeMetadataSource::FakeMetadataSource(const DSIMetadataRestrictions& in_restrictions,
                                       const std::vector<FakeRow>& in_rows, FakeSourceLog* io_log,
                                       std::int64_t in_rowCount)
    : DSIMetadataSource(in_restrictions),
      m_rows(in_rows),
      m_log(io_log),
      m_rowCount(in_rowCount),
      m_current(-1)
{
    m_log->m_restrictions = in_restrictions;
    // Marks the log as belonging to a live source again when an engine makes a second one. The
    // read and passdown counts are not reset and go on adding up.
    m_log->m_isDestroyed = false;
}

FakeMetadataSource::~FakeMetadataSource()
{
    m_log->m_isDestroyed = true;
}

// Ignores direction and offset and steps forward one row per call. With two rows the position goes
// 0, 1, 2 and the results are true, true, false; further calls stay at 2 and return false.
// CloseCursor goes back to before the first row.
bool FakeMetadataSource::Move(DSIDirection, std::int64_t)
{
    if (m_current < static_cast<std::int64_t>(m_rows.size()))
    {
        ++m_current;
    }
    return m_current < static_cast<std::int64_t>(m_rows.size());
}

// Records the call and the number of filters but leaves the list as it is, so the source takes
// over none of the filtering.
void FakeMetadataSource::PassdownFilters(std::vector<DSIMetadataFilter*>& io_filters)
{
    ++m_log->m_passdownCalls;
    m_log->m_filtersSeen = io_filters.size();
}

bool FakeMetadataSource::GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data,
                                     std::int64_t in_offset, std::int64_t in_maxSize)
{
    // Counted before the lookup, so reads of absent or NULL values are included.
    ++m_log->m_reads[in_tag];
    // Needs a successful Move first: at a position of -1 or past the last row, at() throws
    // std::out_of_range.
    const FakeRow& row = m_rows.at(static_cast<std::size_t>(m_current));
    FakeRow::const_iterator found = row.find(in_tag);
    if (row.end() == found || FakeValue::NULL_VALUE == found->second.m_kind)
    {
        io_data->SetNull(true);
        return false;
    }
    if (FakeValue::TEXT == found->second.m_kind)
    {
        // Offset and maximum size matter for text alone; the integer branches write the complete
        // value on every call.
        return DSITypeUtilities::OutputWVarCharStringData(found->second.m_text, io_data, in_offset,
                                                          in_maxSize);
    }
    // A bit or one-byte column takes the low byte, the way a source writes a value of the column's width.
    const bool isOneByte = (Support::TDW_SQL_BIT == io_data->GetMetadata()->GetTDWType()) ||
                           (Support::TDW_SQL_UTINYINT == io_data->GetMetadata()->GetTDWType()) ||
                           (Support::TDW_SQL_STINYINT == io_data->GetMetadata()->GetTDWType());
    // Copying two bytes into a one-byte cell would write past its value. The low byte is what
    // remains, so 1 stays 1 and 257 also becomes 1.
    if (isOneByte)
    {
        const std::int8_t value = static_cast<std::int8_t>(found->second.m_smallInt);
        std::memcpy(io_data->GetBuffer(), &value, sizeof(value));
        return false;
    }
    std::memcpy(io_data->GetBuffer(), &found->second.m_smallInt, sizeof(std::int16_t));
    return false;
}

DSIMetadataSource* TestDataEngine::MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                        const DSIMetadataRestrictions& in_restrictions,
                                                        const Support::orlek_wstring&,
                                                        const Support::orlek_wstring&, bool)
{
    // Recorded before the lookup, so a test can see the restrictions even when no source is made.
    m_sourceLog.m_restrictions = in_restrictions;
    std::map<DSIMetadataTableID, std::vector<FakeRow>>::const_iterator found = m_tables.find(in_tableId);
    // A table missing from the map gets no source, whereas one entered with an empty list gets a
    // source whose first Move returns false.
    if (m_tables.end() == found)
    {
        return nullptr;
    }
    return new FakeMetadataSource(in_restrictions, found->second, &m_sourceLog);
}

CatalogHandles::CatalogHandles(std::int32_t in_odbcVersion, std::uint32_t in_filterCatalogRows)
    : m_environment(&m_driver), m_connection(&m_environment), m_statement(&m_connection)
{
    m_driver.SetFilterCatalogRows(in_filterCatalogRows);
    m_environment.SetProperty(DSI_ENV_ODBC_VERSION,
                              Support::AttributeData::MakeNewInt32AttributeData(in_odbcVersion));
    m_environment.SetProperty(DSI_ENV_API, Support::AttributeData::MakeNewInt32AttributeData(0));
    // Made last, from the finished statement. The engine is also the last member declared, so it
    // is destroyed before the handles it works on.
    m_engine.reset(new TestDataEngine(&m_statement));
}

std::string Utf8(const Support::orlek_wstring& in_text)
{
    // Keeps a null string apart from an empty one, which comes back as "".
    return in_text.IsNull() ? "<NULL>" : in_text.GetAsEncodedBytes(Support::ENC_UTF8);
}

std::vector<std::string> ColumnNames(IResult& in_result)
{
    std::vector<std::string> names;
    IColumns* columns = in_result.GetSelectColumns();
    for (std::uint16_t i = 0; i < columns->GetColumnCount(); ++i)
    {
        Support::orlek_wstring name;
        columns->GetColumn(i)->GetName(name);
        names.push_back(Utf8(name));
    }
    return names;
}

std::vector<std::vector<std::string>> ReadAll(IResult& in_result)
{
    std::vector<std::vector<std::string>> rows;
    IColumns* columns = in_result.GetSelectColumns();
    Support::SqlDataFactory dataFactory;
    // Expects the result to stand before its first row, since it moves before it reads; rows
    // already passed would be missing from the output.
    while (in_result.Move(DSI_DIR_NEXT, 0))
    {
        std::vector<std::string> row;
        for (std::uint16_t i = 0; i < columns->GetColumnCount(); ++i)
        {
            Support::SqlTypeMetadata* type = columns->GetColumn(i)->GetMetadata();
            // A new cell for each value is needed because FakeMetadataSource writes integers
            // without clearing the NULL flag: a cell reused after a NULL would still read as NULL.
            std::unique_ptr<Support::SqlData> cell(dataFactory.CreateNewSqlData(type));
            in_result.RetrieveData(i, cell.get(), 0, RETRIEVE_ALL_DATA);
            // Tested before the type, so a NULL of any type gives the same marker and its buffer
            // is not read.
            if (cell->IsNull())
            {
                row.push_back("<NULL>");
            }
            else if (type->IsAnyCharacterType())
            {
                row.push_back(Utf8(Support::orlek_wstring(*cell)));
            }
            else if (type->IsIntegerType() || (-7 == type->GetSqlType()))
            {
                row.push_back(std::to_string(ReadInteger(*cell)));
            }
            else
            {
                // Marks a type this helper does not convert, so it shows up in the compared rows
                // instead of stopping the read.
                row.push_back("?");
            }
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace CatalogTest
}  // namespace DSI
}  // namespace Orlek

#pragma once

// A small data source for the catalog machinery: a driver, environment,
// connection and statement with real type services and the default filter
// factory, a data engine whose metadata tables are configured by the test,
// and a metadata source over rows held in memory.

#include "DSI/Client/DSIDataEngine.h"
#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/IDriver.h"
#include "Support/AttributeValueMap.h"
#include "Support/ILogger.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "fakes/DSI/FakeDataSource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace CatalogTest
{

// Keeps the TRACE lines written to it.
class RecordingLogger : public Support::ILogger
{
public:
    std::string GetLocale() override { return "en-US"; }
    Support::LogLevel GetLogLevel() override { return m_level; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const Support::ErrorException&) override
    {
        ++m_errors;
    }
    void LogError(const char*, const char*, const char*, const char*, ...) override { ++m_errors; }
    void LogFatal(const char*, const char*, const char*, const char*, ...) override {}
    void LogFunctionEntrance(const char*, const char*, const char*) override {}
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
    void LogTrace(const char* in_namespace, const char* in_className, const char* in_functionName,
                  const char* in_format, ...) override __attribute__((format(printf, 5, 6)));
    void LogWarning(const char*, const char*, const char*, const char*, ...) override {}
    void SetLocale(const std::string&) override {}
    void SetLogLevel(Support::LogLevel in_level) override { m_level = in_level; }

    Support::LogLevel m_level = Support::LOG_TRACE;
    std::vector<std::string> m_traceLines;
    int m_errors = 0;
};

class TestDriver : public IDriver
{
public:
    TestDriver();

    IEnvironment* CreateEnvironment() override { return nullptr; }
    Support::ILogger* GetDriverLog() override { return &m_log; }
    Support::ThreadEventHandler GetEventHandler() override { return nullptr; }
    std::uint64_t GetInstanceID() override { return 1; }
    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override { return nullptr; }
    Support::AttributeValue GetProperty(DSIDriverPropertyKey in_key) override;
    bool IsDriverUnloading() override { return false; }
    void SetDriverUnloadingFlag() override {}
    void SetInstanceID(std::uint64_t) override {}
    Support::UtilityFactory* CreateUtilityFactory() override { return nullptr; }
    Support::ICredentialFactory* CreateCredentialFactory() override { return nullptr; }
    Support::orlek_wstring GetDriverLocation() const override { return "/"; }

    void SetFilterCatalogRows(std::uint32_t in_value);

    RecordingLogger m_log;

private:
    Support::AttributeValueMap<DSIDriverPropertyKey> m_properties;
};

class TestConnection : public Fake::FakeConnection
{
public:
    explicit TestConnection(IEnvironment* in_environment);

    IMetadataFilterFactory* GetMetadataFilterFactory() override { return &m_filterFactory; }
    Support::SqlDataFactory* GetSqlDataFactory() override { return &m_dataFactory; }
    Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() override { return &m_typeFactory; }

    void SetMaxNameLength(DSIConnPropertyKey in_key, std::uint16_t in_length);

private:
    Support::SqlTypeMetadataFactory m_typeFactory;
    Support::SqlDataFactory m_dataFactory;
    DSIDefaultMetadataFilterFactory m_filterFactory;
};

// One value of a metadata row.
struct FakeValue
{
    enum Kind
    {
        NULL_VALUE,
        TEXT,
        SMALL_INT
    };

    static FakeValue Null() { return FakeValue{NULL_VALUE, Support::orlek_wstring(), 0}; }
    static FakeValue Text(const char* in_text) { return FakeValue{TEXT, Support::orlek_wstring(in_text), 0}; }
    static FakeValue SmallInt(std::int16_t in_value)
    {
        return FakeValue{SMALL_INT, Support::orlek_wstring(), in_value};
    }

    Kind m_kind;
    Support::orlek_wstring m_text;
    std::int16_t m_smallInt;
};

typedef std::map<DSIOutputMetadataColumnTag, FakeValue> FakeRow;

// What a fake source saw; outlives the source, which the result deletes.
struct FakeSourceLog
{
    DSIMetadataRestrictions m_restrictions;
    std::map<DSIOutputMetadataColumnTag, int> m_reads;
    int m_passdownCalls = 0;
    std::size_t m_filtersSeen = 0;
    bool m_isDestroyed = false;
};

// Rows held in memory. A tag absent from a row reads as NULL. Small integers
// are written into the cell without touching its NULL flag, the way sources
// that only mark NULL values behave.
class FakeMetadataSource : public DSIMetadataSource
{
public:
    FakeMetadataSource(const DSIMetadataRestrictions& in_restrictions, const std::vector<FakeRow>& in_rows,
                       FakeSourceLog* io_log, std::int64_t in_rowCount = -1);
    ~FakeMetadataSource() override;

    void CloseCursor() override { m_current = -1; }
    bool GetMetadata(DSIOutputMetadataColumnTag in_tag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::int64_t in_maxSize) override;
    std::int64_t GetRowCount() override { return m_rowCount; }
    void PassdownFilters(std::vector<DSIMetadataFilter*>& io_filters) override;
    bool Move(DSIDirection in_direction, std::int64_t in_offset) override;

private:
    std::vector<FakeRow> m_rows;
    FakeSourceLog* m_log;
    std::int64_t m_rowCount;
    std::int64_t m_current;
};

// A data engine whose metadata tables are rows set by the test; a table
// without rows gets no source at all.
class TestDataEngine : public DSIDataEngine
{
public:
    explicit TestDataEngine(IStatement* in_statement) : DSIDataEngine(in_statement) {}

    IQueryExecutor* Prepare(const Support::orlek_wstring&) override { return nullptr; }

    using DSIDataEngine::MakeNewMetadataTable;
    DSIMetadataSource* MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                            const DSIMetadataRestrictions& in_restrictions,
                                            const Support::orlek_wstring& in_escapeChar,
                                            const Support::orlek_wstring& in_identifierQuoteChar,
                                            bool in_filterAsIdentifier) override;

    bool IsDirectExecuteSet() const { return IsDirectExecute(); }

    std::map<DSIMetadataTableID, std::vector<FakeRow>> m_tables;
    FakeSourceLog m_sourceLog;
};

// The handle tree of one catalog call: driver, environment, connection,
// statement and engine.
class CatalogHandles
{
public:
    // in_odbcVersion is the environment's ODBC version (2 or 3).
    explicit CatalogHandles(std::int32_t in_odbcVersion = 3, std::uint32_t in_filterCatalogRows = 1);

    TestDriver m_driver;
    Fake::FakeEnvironment m_environment;
    TestConnection m_connection;
    Fake::FakeStatement m_statement;
    std::unique_ptr<TestDataEngine> m_engine;
};

// Reads every row of a result: each column as text ("<NULL>" for NULL; small
// integers and integers in decimal).
std::vector<std::vector<std::string>> ReadAll(IResult& in_result);

// The names of a result's columns, in order.
std::vector<std::string> ColumnNames(IResult& in_result);

// The text of an orlek_wstring in UTF-8.
std::string Utf8(const Support::orlek_wstring& in_text);

}  // namespace CatalogTest
}  // namespace DSI
}  // namespace Orlek

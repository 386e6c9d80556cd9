#pragma once

// A small configurable data source on the data store interface bases, for
// test programs that need a driver without the Divero service. Its
// DSIDriverFactory is the one the test programs link.

#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IColumn.h"
#include "DSI/IConnection.h"
#include "DSI/IDataEngine.h"
#include "DSI/IEnvironment.h"
#include "DSI/IParameters.h"
#include "DSI/IQueryExecutor.h"
#include "DSI/IStatement.h"
#include "Support/AttributeValueMap.h"
#include "fakes/DSI/FakeQueryCommand.h"
#include "fakes/DSI/FakeTypedResultSet.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// A setting the fake's connections ask for while a connect lacks it.
struct FakeSetting
{
    std::string m_key;
    std::string m_label;
    // "?" first accepts any value.
    std::vector<std::string> m_values;
    bool m_isRequired;
    // Settled by the data source: always answered, with its first value.
    bool m_isProcessed = false;
};

// One value pushed to a fake query executor: its DSI parameter set, its
// parameter, its bytes, and whether it was null or the default.
struct FakePush
{
    std::uint64_t m_parameterSet;
    std::uint16_t m_parameter;
    std::string m_bytes;
    bool m_isNull;
    bool m_isDefault;
    // The encoding of the bytes of a character value.
    Support::EncodingType m_encoding = Support::ENC_INVALID;
};

// What the next DSIDriverFactory call does; tests set it before a start-up
// and call Reset afterwards.
// One catalog function the fake data engine was asked for: its table, its
// arguments (null texts stay null) with their value types, and the search
// settings it was given.
struct FakeCatalogCall
{
    DSIMetadataTableID m_tableId;
    std::vector<Support::orlek_wstring> m_arguments;
    std::vector<std::int32_t> m_valueTypes;
    Support::orlek_wstring m_escape;
    Support::orlek_wstring m_identifierQuote;
    bool m_isMetadataId;
};

struct FakeDataSourceConfig
{
    bool m_failFactory = false;
    std::uint64_t m_instanceId = 4242;
    std::string m_vendorName;
    std::vector<std::pair<std::string, std::int32_t>> m_messageFiles;
    // Rows of text cells served by every query of the fake data engine; a
    // query whose text is "UPDATE" yields a row count instead. The columns
    // are described as wide text "C1", "C2"... unless m_hasUndescribedColumns
    // (a data source that counts columns it does not describe).
    std::uint16_t m_columnCount = 1;
    std::vector<std::vector<Support::orlek_wstring>> m_rows;
    bool m_hasUndescribedColumns = false;
    std::uint64_t m_rowCount = 0;
    // Run first by every execution with the query text and the execution's listener,
    // so that a test can post diagnostics or make the execution fail.
    std::function<void(const Support::orlek_wstring&, Support::IWarningListener*)> m_onExecute;
    // Driver properties the fake driver sets over the defaults of its base.
    std::vector<std::pair<DSIDriverPropertyKey, std::uint32_t>> m_driverProperties;
    // Driver properties given a text value where a number is expected.
    std::vector<DSIDriverPropertyKey> m_mistypedDriverProperties;
    // Run first by every environment creation and every environment property
    // set, so that a test can make them fail.
    std::function<void()> m_onCreateEnvironment;
    std::function<void(DSIEnvPropertyKey)> m_onSetEnvironmentProperty;

    // Connections: the settings asked for at connect, the keys answered with
    // 01S00, the only password accepted (28000 otherwise; empty: any), the
    // locale reported (when m_hasLocale), transactions, and the data
    // source's own connection attributes (unsigned 32-bit values).
    std::vector<FakeSetting> m_settings;
    std::vector<std::string> m_invalidSettings;
    std::string m_acceptedPassword;
    bool m_hasLocale = false;
    std::string m_locale;
    bool m_hasTransactions = false;
    // Transactions that the data source reports only once connected.
    bool m_hasTransactionsOnceConnected = false;
    // A latched execution ends at its statement's query timeout (SQL_ATTR_QUERY_TIMEOUT, as the execution
    // began) when it comes before the latch's own bound, with HYT00, as the service's timer would.
    bool m_isQueryTimeoutApplied = false;
    bool m_failCommit = false;
    std::vector<std::pair<std::int32_t, std::uint32_t>> m_customProperties;
    // Run first by every connect of the data source, and by every read of a
    // connection property.
    std::function<void()> m_onConnect;
    std::function<void(DSIConnPropertyKey)> m_onGetConnectionProperty;
    // Run first by every ClearCancel of a connection, so that a test can make it fail.
    std::function<void()> m_onClearConnectionCancel;
    // Query executors: the pushed-parameter mode and parameter count they
    // report, the status each parameter set gets, the results of an
    // execution when given (-1 a result set of m_rows, n >= 0 a row count of
    // n), and a CancelExecute that throws. Sets without a scripted status succeed.
    // A query text "LATCH <path>" waits on a latch first (FakeExecutionLatch.h).
    std::int32_t m_pushedParamMode = 0;
    std::uint16_t m_numParams = 0;
    // Each query declares one parameter per "?" of its text instead.
    bool m_numParamsFromMarkers = false;
    std::vector<DSIParamSetStatus> m_setStatuses;
    std::vector<std::int64_t> m_results;
    // When set, every result set of the fake query executors has these
    // described columns and m_typedRows, and a prepared query reports the
    // columns at prepare time.
    std::function<std::unique_ptr<DSIResultSetColumns>()> m_makeTypedColumns;
    std::vector<std::vector<FakeCell>> m_typedRows;
    bool m_failCancelExecute = false;
    // The values a streaming executor asks for, in order: (DSI set, parameter).
    std::vector<std::pair<std::uint64_t, std::uint16_t>> m_pushRequests;
    // What the fake executors were pushed, in order, and the input values
    // they read while executing (pushed values are marked with their set only).
    std::vector<FakePush> m_pushes;
    std::vector<FakePush> m_inputs;
    // Run first by every Prepare of the fake data engine, so that a test can make it fail.
    std::function<void(const Support::orlek_wstring&)> m_onPrepare;
    // Run first by every cursor name a statement is told, so that a test can hold or fail SQLSetCursorName.
    std::function<void(const Support::orlek_wstring&)> m_onCursorNameChange;
    // Run by the query executors' PopulateParameters: the data source describes its parameters.
    std::function<void(IParameterManager&)> m_onPopulateParameters;
    // What catalog functions asked the fake data engine for, in order; each
    // is answered with the query executors' result set.
    std::vector<FakeCatalogCall> m_catalogCalls;
    // The statements the ODBC layer reported a parameter of size 0 for, in order.
    std::vector<IStatement*> m_zeroSizeParameterReports;

    // The driver's event callback, which the ODBC layer reads once at start-up.
    Support::ThreadEventHandler m_eventHandler = nullptr;

    // When set, DSIDriverFactory hands out the driver this builds instead of
    // the fake one (a test program's way to start a real data source).
    std::function<IDriver*(std::uint64_t&)> m_driverFactory;

    static FakeDataSourceConfig& Get();
    static void Reset();
    // Guards the records that executions and catalog calls on several threads write (m_pushes, m_inputs,
    // m_catalogCalls): a test reads them once its calls have returned.
    static std::mutex& RecordsLock();
    // DSIDriverFactory calls so far.
    static std::int32_t& FactoryCalls();
};

class FakeDriver : public DSIDriver
{
public:
    FakeDriver();
    IEnvironment* CreateEnvironment() override;
    Support::ThreadEventHandler GetEventHandler() override;
    ODBCSemantics* CreateODBCSemantics() override;
};

// The environment base with its property defaults; connections are fakes.
class FakeEnvironment : public DSIEnvironment
{
public:
    explicit FakeEnvironment(IDriver* in_driver) : DSIEnvironment(in_driver) {}

    IConnection* CreateConnection() override;
    using DSIEnvironment::CreateConnection;
    void SetProperty(DSIEnvPropertyKey in_key, Support::AttributeData* in_value) override;
};

class FakeConnection : public IConnection
{
public:
    explicit FakeConnection(IEnvironment* in_environment);

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override { return m_listener; }
    void RegisterWarningListener(Support::IWarningListener* in_listener) override
    {
        m_listener = in_listener;
    }
    const std::map<DefaultConnStrBehaviour, Support::orlek_wstring>& GetDefaultConnStrBehaviour() override;
    void BeginTransaction() override {}
    void ClonePropertyMap(DSIConnPropertyKeyValueMap& out_properties) override;
    void Commit() override {}
    void Connect(const DSIConnSettingRequestMap& in_connectionSettings) override;
    void Connect(const ConnectionSettingsRequest& in_request) override;
    IStatement* CreateStatement() override;
    void Disconnect() override { m_isConnected = false; }
    Support::AttributeValue GetCustomProperty(std::int32_t in_key) override;
    Support::AttributeType GetCustomPropertyType(std::int32_t in_key) override;
    Support::orlek_wstring GetDataSourceName() override { return m_dataSourceName; }
    std::string GetLocale() override { return "en-US"; }
    Support::ILogger* GetLog() override;
    IMetadataFilterFactory* GetMetadataFilterFactory() override { return nullptr; }
    bool GetNewSimilarValue(DSIConnPropertyKey in_key, Support::AttributeData& io_value) override;
    IEnvironment* GetParentEnvironment() override { return m_environment; }
    Support::AttributeValue GetProperty(DSIConnPropertyKey in_key) override;
    ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override { return nullptr; }
    Support::SqlConverterFactory* GetSqlConverterFactory() override { return nullptr; }
    Support::SqlDataFactory* GetSqlDataFactory() override { return nullptr; }
    Support::SqlDataTypeUtilities* GetSqlDataTypeUtilities() override { return nullptr; }
    Support::SqlTypeMetadataFactory* GetSqlTypeMetadataFactory() override { return nullptr; }
    Support::SqlCDataTypeUtilities* GetSqlCDataTypeUtilities() override { return nullptr; }
    Support::SqlCTypeMetadataFactory* GetSqlCTypeMetadataFactory() override { return nullptr; }
    Support::TypeConversionInfo* GetTypeConversionInfo() override { return nullptr; }
    Support::SqlCDataPool* GetSqlCDataPool() override { return nullptr; }
    bool IsCustomProperty(std::int32_t) override { return false; }
    bool IsSensitiveAttribute(const Support::orlek_wstring& in_settingName) override;
    bool IsCredentialAttribute(const Support::orlek_wstring& in_settingName) const override;
    bool IsValueSupported(DSIConnPropertyKey, const Support::AttributeData&) override { return true; }
    bool PromptDialog(DSIConnSettingResponseMap&, DSIConnSettingRequestMap&, void*, PromptType) override
    {
        return false;
    }
    bool PromptDialog(DSIConnSettingResponseMap&, ConnectionSettingsRequest&, void*, PromptType) override
    {
        return false;
    }
    void RegisterTransactionStateListener(ITransactionStateListener* in_listener) override
    {
        m_transactionListener = in_listener;
    }
    void Reset() override {}
    void Rollback() override {}
    void SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value) override;
    void SetProperty(DSIConnPropertyKey in_key, Support::AttributeData* in_value) override;
    void ToNativeSQL(const Support::orlek_wstring& in_sqlText,
                     Support::orlek_wstring& out_nativeText) override
    {
        out_nativeText = in_sqlText;
    }
    void UpdateConnectionSettings(const DSIConnSettingRequestMap&, DSIConnSettingResponseMap&) override {}
    void UpdateConnectionSettings(const ConnectionSettingsRequest&, DSIConnSettingResponseMap&) override {}
    void UpdateResultConnectionString(DSIConnSettingRequestMap&) override {}
    void OnCancel() override { m_isCanceled = true; }
    void ClearCancel() override { m_isCanceled = false; }
    DSIConnSettingInfoMap& GetConnectionSettingInfo() override;
    void SetAppDialogInfo(bool in_isDialogAllowed, void*) override { m_isDialogAllowed = in_isDialogAllowed; }

    bool IsConnected() const { return m_isConnected; }

private:
    IEnvironment* m_environment;
    Support::IWarningListener* m_listener;
    ITransactionStateListener* m_transactionListener;
    Support::orlek_wstring m_dataSourceName;
    bool m_isConnected;
    bool m_isCanceled;
    bool m_isDialogAllowed;
    Support::AttributeValueMap<DSIConnPropertyKey> m_properties;
    Support::AttributeValueMap<std::int32_t> m_customProperties;
};

class FakeStatement : public IStatement
{
public:
    explicit FakeStatement(IConnection* in_connection);

    Support::SharedPtr<Support::IMessageSource> GetMessageSource() override;
    Support::IWarningListener* GetWarningListener() override { return m_listener; }
    void RegisterWarningListener(Support::IWarningListener* in_listener) override
    {
        m_listener = in_listener;
    }
    void ClonePropertyMap(DSIStmtPropertyKeyValueMap& out_properties) override;
    IDataEngine* CreateDataEngine() override;
    Support::AttributeValue GetCustomProperty(std::int32_t) override { return Support::AttributeValue(); }
    Support::AttributeType GetCustomPropertyType(std::int32_t in_key) override;
    Support::ILogger* GetLog() override;
    Support::AttributeData* GetNewSimilarValue(DSIStmtPropertyKey, Support::AttributeData*) override
    {
        return nullptr;
    }
    IConnection* GetParentConnection() override { return m_connection; }
    Support::AttributeValue GetProperty(DSIStmtPropertyKey in_key) override;
    bool IsCustomProperty(std::int32_t) override { return false; }
    bool IsValueSupported(DSIStmtPropertyKey, Support::AttributeData*) override { return true; }
    void NotifyCursorNameChange(const Support::orlek_wstring& in_cursorName) override
    {
        m_cursorName = in_cursorName;
    }
    void SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value) override;
    void SetProperty(DSIStmtPropertyKey in_key, Support::AttributeData* in_value) override;
    void OnCancel() override { m_isCanceled = true; }
    void CompleteCancel() override {}
    void ClearCancel() override { m_isCanceled = false; }

private:
    IConnection* m_connection;
    Support::IWarningListener* m_listener;
    Support::orlek_wstring m_cursorName;
    bool m_isCanceled;
    Support::AttributeValueMap<DSIStmtPropertyKey> m_properties;
};

// Columns that only count: the fake's result sets serve text cells.
class FakeColumns : public IColumns
{
public:
    explicit FakeColumns(std::uint16_t in_count) : m_count(in_count) {}
    IColumn* GetColumn(std::uint16_t) override { return nullptr; }
    std::uint16_t GetColumnCount() override { return m_count; }
    void LogColumns(Support::ILogger*) override {}

private:
    std::uint16_t m_count;
};

// Rows of wide text cells, handed out chunk by chunk, in described
// SQL_WVARCHAR columns unless told otherwise.
class FakeResultSet : public DSISimpleResultSet
{
public:
    FakeResultSet(std::uint16_t in_columnCount,
                  const std::vector<std::vector<Support::orlek_wstring>>& in_rows, bool in_isDescribed = true);

    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                      std::int64_t in_maxSize) override;
    bool HasRowCount() override { return true; }
    std::uint64_t GetRowCount() override { return m_rows.size(); }
    using DSISimpleResultSet::GetRowCount;
    IColumns* GetSelectColumns() override;

    bool IsClosed() const { return m_isClosed; }

protected:
    void DoCloseCursor() override { m_isClosed = true; }
    bool MoveToNextRow() override;

private:
    FakeColumns m_columns;
    std::unique_ptr<DSIResultSetColumns> m_describedColumns;
    std::vector<std::vector<Support::orlek_wstring>> m_rows;
    std::int64_t m_current;
    bool m_isClosed;
    bool m_isDescribed;
};

class FakeQueryExecutor : public IQueryExecutor
{
public:
    // in_statement: whose query timeout an execution reads as it begins (none: no timeout).
    explicit FakeQueryExecutor(const Support::orlek_wstring& in_query, IStatement* in_statement = nullptr);

    void CancelExecute() override;
    void ClearCancel() override { m_isCanceled = false; }
    void PopulateParameters(IParameterManager* in_manager) override;
    void PushParamData(std::uint64_t in_parameterSet, IParameterSource* in_source) override;
    void FinalizePushedParamData() override {}
    void Execute(Support::IWarningListener* in_warningListener, IParameterSetIter* in_inputIter,
                 IParameterSetIter* in_outputIter, IParameterSetStatusSet* io_statusSet) override;
    IResults* GetResults() override { return &m_results; }
    using IQueryExecutor::GetResults;
    IColumns* GetPrepareMetadata() override;
    std::uint16_t GetNumParams() override;
    void GetNextPushedParamRequested(std::uint64_t& out_parameterSet, std::uint16_t& out_parameter) override;
    PushedParamMode GetPushedParamMode() override
    {
        return static_cast<PushedParamMode>(FakeDataSourceConfig::Get().m_pushedParamMode);
    }
    bool IsBulkExecuteSupported(std::uint64_t, std::vector<IBulkParameterProcessor*>&) override
    {
        return false;
    }
    void ExecuteBulk(Support::IWarningListener&, std::vector<IBulkParameterProcessor*>&, IParameterSetIter&,
                     IParameterSetStatusSet&) override;

    // The configured result set; the fake data engine answers catalog functions with it too.
    static IResult* MakeResultSet();

private:
    Support::orlek_wstring m_query;
    // What the query text commands; every step is handed to it.
    std::unique_ptr<FakeQueryCommand> m_command;
    // What was pushed since the last execution.
    std::vector<FakePush> m_executionPushes;
    DSIResults m_results;
    // Raised by a cancel from another thread while Execute waits.
    std::atomic<bool> m_isCanceled;
    IStatement* m_statement;
};

// A catalog function one of whose text arguments is "LATCH [<n>s ]<path>" waits on that latch first
// (FakeExecutionLatch.h), as a service slow to answer, and so does the preparation of a text
// "PREPARE LATCH [<n>s ]<path>": a cancel of their statement, when the statement tells the engine of one,
// ends the wait with HY008.
class FakeDataEngine : public IDataEngine
{
public:
    // in_statement: the statement whose executors it prepares; in_isCanceled: raised by its cancel.
    explicit FakeDataEngine(IStatement* in_statement = nullptr, const std::atomic<bool>* in_isCanceled = nullptr)
        : m_isCanceled(in_isCanceled), m_isDirectExecute(false), m_statement(in_statement)
    {
    }

    IResult* MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                   const std::vector<Support::Variant>& in_restrictions,
                                   const Support::orlek_wstring& in_escapeChar,
                                   const Support::orlek_wstring& in_identifierQuoteChar,
                                   bool in_filterAsIdentifier) override;
    IQueryExecutor* Prepare(const Support::orlek_wstring& in_sqlQuery) override;
    void SetDirectExecute() override { m_isDirectExecute = true; }

private:
    const std::atomic<bool>* m_isCanceled;
    bool m_isDirectExecute;
    IStatement* m_statement;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek

/*
 * Builds a fake driver whose environment, connections, statements, data engines and query
 * executors take their behaviour from one process-wide configuration. The factory hands out the
 * driver, and each object creates the next one down and passes itself along as a plain pointer, so
 * a parent must outlive its children. A query goes to a command chosen by its text, while a
 * catalog function skips the command and gets the configured result set directly. Most settings
 * are read at the moment a step runs, so a test sets them before that step. Pushed values and
 * catalog calls are recorded back into the same configuration under a shared lock.
 */
#include "fakes/DSI/FakeDataSource.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/DSIDriverFactory.h"
#include "DSI/DSIException.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/DSIStmtPropertyKey.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/ODBCSemantics.h"
#include "Support/AttributeData.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "fakes/DSI/FakeExecution.h"
#include "fakes/DSI/FakeExecutionLatch.h"
#include "fakes/DSI/FakeLatchWait.h"
#include "fakes/DSI/FakeOdbcConnection.h"
#include "fakes/Support/HostCancelWitness.h"

#include <sqlext.h>

#include <algorithm>
#include <string>
#include <stdexcept>

namespace Orlek
{
namespace DSI
{

IDriver* DSIDriverFactory(std::uint64_t& out_instanceId)
{
    Fake::FakeDataSourceConfig& config = Fake::FakeDataSourceConfig::Get();
    // Counted ahead of the scripted failure, so a start-up that fails is counted as well.
    ++Fake::FakeDataSourceConfig::FactoryCalls();
    // The driver starts: a test host's witness numbers its calls from the first handle on.
    Support::Fake::InstallHostCancelWitness();
    // Tested before m_driverFactory, so the scripted failure wins when both are set.
    if (config.m_failFactory)
    {
        throw std::runtime_error("The fake data source was told to fail.");
    }
    if (config.m_driverFactory)
    {
        // The custom factory fills in out_instanceId itself; m_instanceId is not used on this
        // path.
        return config.m_driverFactory(out_instanceId);
    }
    out_instanceId = config.m_instanceId;
    return new Fake::FakeDriver();
}

namespace Fake
{

namespace
{

// Marked noreturn so that a function with a return value, even a reference, can end in this call
// without a return statement.
[[noreturn]] void ThrowNotSupported()
{
    throw DSIException(MSG_KEY("FuncNotSupported"));
}

// Hands out clones, so that the caller's map does not share values with the object's own. Entries
// of out_map under other keys stay as they are.
template <typename Key, typename Map>
void CloneInto(const Support::AttributeValueMap<Key>& in_map, Map& out_map)
{
    for (const auto& entry : in_map.Snapshot())
    {
        out_map[entry.first] = entry.second->Clone();
    }
}

// Wide text columns "C1", "C2"... as long as their longest cell, at least one character.
std::unique_ptr<DSIResultSetColumns> DescribeTextColumns(std::uint16_t in_count,
                                                         const std::vector<std::vector<Support::orlek_wstring>>& in_rows)
{
    Support::SqlTypeMetadataFactory factory;
    std::unique_ptr<DSIResultSetColumns> columns(new DSIResultSetColumns());
    for (std::uint16_t column = 0; column < in_count; ++column)
    {
        // Starting at 1 keeps a column without rows, or with empty cells only, from being
        // described with length 0. Cells of 2 and 5 characters give 5.
        std::uint32_t length = 1;
        for (const std::vector<Support::orlek_wstring>& row : in_rows)
        {
            // A row may have fewer cells than there are columns; its missing cells do not count
            // towards the length.
            if (column < row.size())
            {
                length = std::max(length, static_cast<std::uint32_t>(row[column].GetLength()));
            }
        }
        DSIColumnMetadata* metadata = new DSIColumnMetadata();
        metadata->m_name = Support::orlek_wstring("C" + std::to_string(column + 1));
        metadata->m_label = metadata->m_name;
        metadata->m_charOrBinarySize = length;
        metadata->m_unnamed = false;
        columns->AddColumn(new DSIColumn(factory.CreateNewSqlTypeMetadata(SQL_WVARCHAR), metadata));
    }
    return columns;
}

}  // namespace

// Made on first use and shared by the whole process, so what one test sets stays in force for the
// next until Reset.
FakeDataSourceConfig& FakeDataSourceConfig::Get()
{
    static FakeDataSourceConfig s_config;
    return s_config;
}

void FakeDataSourceConfig::Reset()
{
    // Assigns fresh defaults to the same object, so references obtained earlier stay valid and see
    // the defaults. The factory call count and the records lock live outside the object and are
    // not touched.
    Get() = FakeDataSourceConfig();
}

std::mutex& FakeDataSourceConfig::RecordsLock()
{
    // Kept out of the configuration's members because a mutex cannot be assigned, which Reset
    // needs to do with the whole object.
    static std::mutex s_lock;
    return s_lock;
}

std::int32_t& FakeDataSourceConfig::FactoryCalls()
{
    // Survives Reset, so a test compares the count before and after a step instead of expecting it
    // to start at 0.
    static std::int32_t s_calls = 0;
    return s_calls;
}

FakeDriver::FakeDriver()
{
    // Messages, vendor name and properties are read once, here; changing them later does not reach
    // a driver that already exists.
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    for (const std::pair<std::string, std::int32_t>& file : config.m_messageFiles)
    {
        GetDSIMessageSource().RegisterMessages(file.first, file.second);
    }
    // Without a configured name, SetVendorName is not called and the message source keeps what it
    // has.
    if (!config.m_vendorName.empty())
    {
        GetDSIMessageSource().SetVendorName(Support::orlek_wstring(config.m_vendorName));
    }
    SetProperty(DSI_DRIVER_DRIVER_NAME,
                Support::AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring(L"Fake")));
    for (const std::pair<DSIDriverPropertyKey, std::uint32_t>& property : config.m_driverProperties)
    {
        SetProperty(property.first, Support::AttributeData::MakeNewUInt32AttributeData(property.second));
    }
    // Runs after the numeric properties, so a key present in both lists is set twice, with the
    // text last.
    for (DSIDriverPropertyKey key : config.m_mistypedDriverProperties)
    {
        SetProperty(key, Support::AttributeData::MakeNewWStringAttributeData(Support::orlek_wstring(L"1")));
    }
}

Support::ThreadEventHandler FakeDriver::GetEventHandler()
{
    return FakeDataSourceConfig::Get().m_eventHandler;
}

namespace
{

// The default hooks, with the zero-size parameter report recorded.
class FakeODBCSemantics : public ODBCSemantics
{
public:
    void OnSqlDescribeParamReturnsZeroSize(IStatement* in_statement) const override
    {
        // Only the pointer is kept, without ownership, so a test should use it to tell statements
        // apart, not to reach into one that may be gone.
        FakeDataSourceConfig::Get().m_zeroSizeParameterReports.push_back(in_statement);
    }
};

}  // namespace

ODBCSemantics* FakeDriver::CreateODBCSemantics()
{
    return new FakeODBCSemantics();
}

IEnvironment* FakeDriver::CreateEnvironment()
{
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    // The hook runs before the environment is allocated, so when it throws there is nothing to
    // free.
    if (config.m_onCreateEnvironment)
    {
        config.m_onCreateEnvironment();
    }
    return new FakeEnvironment(this);
}

void FakeEnvironment::SetProperty(DSIEnvPropertyKey in_key, Support::AttributeData* in_value)
{
    // Holds the value while the hook may throw; without it a failing hook would leak the value.
    // Detach passes it to the base class only once the hook has returned.
    Support::AutoPtr<Support::AttributeData> value(in_value);
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (config.m_onSetEnvironmentProperty)
    {
        config.m_onSetEnvironmentProperty(in_key);
    }
    DSIEnvironment::SetProperty(in_key, value.Detach());
}

IConnection* FakeEnvironment::CreateConnection()
{
    // Connections made through the environment are of this class, not the plain FakeConnection
    // defined below.
    return new FakeOdbcConnection(this);
}

// The environment is not owned, and it is used without a null test for messages and the log, so it
// must be given and must outlive the connection.
FakeConnection::FakeConnection(IEnvironment* in_environment)
    : m_environment(in_environment),
      m_listener(nullptr),
      m_transactionListener(nullptr),
      m_dataSourceName(L""),
      m_isConnected(false),
      m_isCanceled(false),
      m_isDialogAllowed(false)
{
}

Support::SharedPtr<Support::IMessageSource> FakeConnection::GetMessageSource()
{
    return m_environment->GetMessageSource();
}

const std::map<DefaultConnStrBehaviour, Support::orlek_wstring>& FakeConnection::GetDefaultConnStrBehaviour()
{
    // Static because the method returns a reference, which has to stay valid after the call.
    static const std::map<DefaultConnStrBehaviour, Support::orlek_wstring> s_none;
    return s_none;
}

void FakeConnection::ClonePropertyMap(DSIConnPropertyKeyValueMap& out_properties)
{
    CloneInto(m_properties, out_properties);
}

void FakeConnection::Connect(const DSIConnSettingRequestMap& in_connectionSettings)
{
    // Without a DSN entry the name becomes empty, so a second connect does not keep the name of
    // the first.
    DSIConnSettingRequestMap::const_iterator dsn = in_connectionSettings.find(Support::orlek_wstring(L"DSN"));
    m_dataSourceName =
        (in_connectionSettings.end() == dsn) ? Support::orlek_wstring(L"") : dsn->second.GetWStringValue();
    m_isConnected = true;
}

void FakeConnection::Connect(const ConnectionSettingsRequest&)
{
    // Unlike the overload taking a map, this one does not read the DSN, so the data source name
    // stays what it was.
    m_isConnected = true;
}

IStatement* FakeConnection::CreateStatement()
{
    return new FakeStatement(this);
}

Support::AttributeValue FakeConnection::GetCustomProperty(std::int32_t in_key)
{
    return m_customProperties.Find(in_key);
}

Support::AttributeType FakeConnection::GetCustomPropertyType(std::int32_t in_key)
{
    const Support::AttributeValue value = GetCustomProperty(in_key);
    // An absent property has no type to report, so this throws, whereas GetCustomProperty answers
    // the same key with an empty value.
    if (!value)
    {
        ThrowNotSupported();
    }
    return value->GetType();
}

Support::ILogger* FakeConnection::GetLog()
{
    return m_environment->GetLog();
}

bool FakeConnection::GetNewSimilarValue(DSIConnPropertyKey, Support::AttributeData&)
{
    // No substitute is offered for a value, and the caller's data is left untouched.
    return false;
}

Support::AttributeValue FakeConnection::GetProperty(DSIConnPropertyKey in_key)
{
    return m_properties.Find(in_key);
}

bool FakeConnection::IsSensitiveAttribute(const Support::orlek_wstring& in_settingName)
{
    return in_settingName.IsEqual(Support::orlek_wstring(L"PWD"), false);
}

bool FakeConnection::IsCredentialAttribute(const Support::orlek_wstring& in_settingName) const
{
    // UID is a credential here, although IsSensitiveAttribute does not count it as sensitive; PWD
    // is both.
    return in_settingName.IsEqual(Support::orlek_wstring(L"UID"), false) ||
           in_settingName.IsEqual(Support::orlek_wstring(L"PWD"), false);
}

void FakeConnection::SetCustomProperty(std::int32_t in_key, Support::AttributeData* in_value)
{
    m_customProperties.Set(in_key, in_value);
}

void FakeConnection::SetProperty(DSIConnPropertyKey in_key, Support::AttributeData* in_value)
{
    m_properties.Set(in_key, in_value);
}

DSIConnSettingInfoMap& FakeConnection::GetConnectionSettingInfo()
{
    // There is no map to return a reference to, so a call can only end in the exception.
    ThrowNotSupported();
}

FakeStatement::FakeStatement(IConnection* in_connection)
    : m_connection(in_connection), m_listener(nullptr), m_cursorName(L""), m_isCanceled(false)
{
}

Support::SharedPtr<Support::IMessageSource> FakeStatement::GetMessageSource()
{
    return m_connection->GetMessageSource();
}

void FakeStatement::ClonePropertyMap(DSIStmtPropertyKeyValueMap& out_properties)
{
    CloneInto(m_properties, out_properties);
}

IDataEngine* FakeStatement::CreateDataEngine()
{
    // The engine gets no cancel flag from this statement, so OnCancel here does not end a latch
    // wait in the engine: that takes a statement passing its own flag.
    return new FakeDataEngine(this);
}

Support::AttributeType FakeStatement::GetCustomPropertyType(std::int32_t)
{
    // This statement has no custom properties, so asking for a type throws for every key, while
    // GetCustomProperty gives an empty value.
    ThrowNotSupported();
}

Support::ILogger* FakeStatement::GetLog()
{
    return m_connection->GetLog();
}

Support::AttributeValue FakeStatement::GetProperty(DSIStmtPropertyKey in_key)
{
    return m_properties.Find(in_key);
}

void FakeStatement::SetCustomProperty(std::int32_t, Support::AttributeData* in_value)
{
    // The setter owns the value it is given, even when it refuses it, so the value is freed before
    // the throw.
    delete in_value;
    ThrowNotSupported();
}

void FakeStatement::SetProperty(DSIStmtPropertyKey in_key, Support::AttributeData* in_value)
{
    m_properties.Set(in_key, in_value);
}

// Position -1 means before the first row: MoveToNextRow must succeed once before RetrieveData can
// be used. The rows are copied, so later changes to the configuration do not show in an open
// result.
FakeResultSet::FakeResultSet(std::uint16_t in_columnCount,
                             const std::vector<std::vector<Support::orlek_wstring>>& in_rows, bool in_isDescribed)
    : m_columns(in_columnCount), m_rows(in_rows), m_current(-1), m_isClosed(false), m_isDescribed(in_isDescribed)
{
}

// Described on first use: the type services need the process's start-up,
// which a result set counted but never read does without.
IColumns* FakeResultSet::GetSelectColumns()
{
    // In this mode a caller can learn how many columns there are, but GetColumn gives it null for
    // each one.
    if (!m_isDescribed)
    {
        return &m_columns;
    }
    if (!m_describedColumns)
    {
        // Built once and kept, so later calls return the same pointer, valid as long as the result
        // set lives.
        m_describedColumns = DescribeTextColumns(m_columns.GetColumnCount(), m_rows);
    }
    return m_describedColumns.get();
}

bool FakeResultSet::MoveToNextRow()
{
    // The position stops one past the last row. With two rows it goes from -1 to 0 and 1, both
    // true, then to 2, which is false; further calls stay at 2. A closed cursor does not move at
    // all.
    if (m_isClosed || (m_current >= static_cast<std::int64_t>(m_rows.size())))
    {
        return false;
    }
    ++m_current;
    return m_current < static_cast<std::int64_t>(m_rows.size());
}

bool FakeResultSet::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                                 std::int64_t in_maxSize)
{
    // The position is tested first because the cell count test indexes m_rows with it. A row
    // shorter than the column count gets the same exception for its missing cells as a position
    // outside the rows.
    if ((m_current < 0) || (m_current >= static_cast<std::int64_t>(m_rows.size())) ||
        (in_column >= m_rows[m_current].size()))
    {
        throw BadColumnException(MSG_KEY("FuncNotSupported"), std::vector<Support::orlek_wstring>());
    }
    return DSITypeUtilities::OutputWVarCharStringData(m_rows[m_current][in_column], io_data, in_offset,
                                                      in_maxSize);
}

FakeQueryExecutor::FakeQueryExecutor(const Support::orlek_wstring& in_query, IStatement* in_statement)
    : m_query(in_query), m_command(FakeQueryCommand::Find(in_query)), m_isCanceled(false), m_statement(in_statement)
{
    // The command is prepared while the executor is being built, so when that throws, no executor
    // exists and the member pointer frees the command.
    m_command->Prepare();
}

void FakeQueryExecutor::PopulateParameters(IParameterManager* in_manager)
{
    // The command declares its parameters first, so the test's hook finds them in the manager and
    // can add to them or change them.
    m_command->Declare(*in_manager);
    const FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    if (config.m_onPopulateParameters)
    {
        config.m_onPopulateParameters(*in_manager);
    }
}

void FakeQueryExecutor::PushParamData(std::uint64_t in_parameterSet, IParameterSource* in_source)
{
    // Takes the value's identity, flags and encoding before its data; the bytes stay empty unless
    // data follows.
    FakePush push{in_parameterSet, in_source->GetParameterNumber(), std::string(), in_source->IsNull(),
                  in_source->IsInputDefaultValue(), in_source->GetEncoding()};
    std::uint32_t length = 0;
    // The source is asked for data only when the value is neither null nor the default. For those
    // two the flags alone tell them apart from an empty value.
    const void* data = (push.m_isNull || push.m_isDefault) ? nullptr : in_source->GetInputData(length);
    if (nullptr != data)
    {
        push.m_bytes.assign(static_cast<const char*>(data), length);
    }
    {
        // Executors on several threads append to this shared list. The inner block ends the lock
        // before the executor's own list is written.
        const std::lock_guard<std::mutex> lock(FakeDataSourceConfig::RecordsLock());
        FakeDataSourceConfig::Get().m_pushes.push_back(push);
    }
    // This second copy is the one Execute hands to the command; the shared one is there for the
    // test to read.
    m_executionPushes.push_back(push);
}

void FakeQueryExecutor::GetNextPushedParamRequested(std::uint64_t& out_parameterSet,
                                                    std::uint16_t& out_parameter)
{
    std::vector<std::pair<std::uint64_t, std::uint16_t>>& requests =
        FakeDataSourceConfig::Get().m_pushRequests;
    // With nothing left to ask for, both output values keep what the caller put in them.
    if (requests.empty())
    {
        return;
    }
    out_parameterSet = requests.front().first;
    out_parameter = requests.front().second;
    // Each request is used up as it is handed out: from (0, 1) and (0, 2) the first call gives
    // parameter 1 and leaves (0, 2) for the next. The queue is shared by all executors.
    requests.erase(requests.begin());
}

void FakeQueryExecutor::CancelExecute()
{
    // Raised before the scripted failure, so a waiting execution is still told to stop even when
    // the stop request itself reports an error.
    m_isCanceled = true;
    if (FakeDataSourceConfig::Get().m_failCancelExecute)
    {
        throw std::runtime_error("the stop request failed");
    }
}

void FakeQueryExecutor::Execute(Support::IWarningListener* in_warningListener, IParameterSetIter* in_inputIter,
                                IParameterSetIter* in_outputIter, IParameterSetStatusSet* io_statusSet)
{
    // 0 stands for no timeout. It stays so without a statement, with the setting off, or when the
    // statement has no such property.
    std::uint64_t timeout = 0;
    if ((nullptr != m_statement) && FakeDataSourceConfig::Get().m_isQueryTimeoutApplied)
    {
        const Support::AttributeValue value = m_statement->GetProperty(DSI_STMT_QUERY_TIMEOUT);
        timeout = (nullptr == value) ? 0 : value->GetUIntNativeValue();
    }
    // The cancel flag is not lowered here, so a cancel that came before Execute is still raised
    // when the execution starts, unless ClearCancel was called in between.
    FakeExecution execution(m_query, in_warningListener, in_inputIter, in_outputIter, io_statusSet,
                            m_executionPushes, m_isCanceled, m_results, timeout);
    m_command->Execute(execution);
}

IResult* FakeQueryExecutor::MakeResultSet()
{
    FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    // Typed columns take precedence over the text rows. The function runs for each result set, so
    // each one gets columns of its own.
    if (config.m_makeTypedColumns)
    {
        return new FakeTypedResultSet(config.m_makeTypedColumns(), config.m_typedRows);
    }
    return new FakeResultSet(config.m_columnCount, config.m_rows, !config.m_hasUndescribedColumns);
}

IColumns* FakeQueryExecutor::GetPrepareMetadata()
{
    return m_command->GetPrepareColumns();
}

std::uint16_t FakeQueryExecutor::GetNumParams()
{
    return m_command->GetNumParams();
}

void FakeQueryExecutor::ExecuteBulk(Support::IWarningListener&, std::vector<IBulkParameterProcessor*>&,
                                    IParameterSetIter&, IParameterSetStatusSet&)
{
    // IsBulkExecuteSupported always answers false, so a caller that asks first does not get here.
    ThrowNotSupported();
}

IResult* FakeDataEngine::MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                               const std::vector<Support::Variant>& in_restrictions,
                                               const Support::orlek_wstring& in_escapeChar,
                                               const Support::orlek_wstring& in_identifierQuoteChar,
                                               bool in_filterAsIdentifier)
{
    FakeDataSourceConfig& config = FakeDataSourceConfig::Get();
    FakeCatalogCall call{in_tableId, {}, {}, in_escapeChar, in_identifierQuoteChar, in_filterAsIdentifier};
    // The two lists grow together, so the type of argument i is found at the same index i.
    for (const Support::Variant& argument : in_restrictions)
    {
        call.m_arguments.push_back(argument.GetWStringValue());
        call.m_valueTypes.push_back(static_cast<std::int32_t>(argument.GetValueType()));
    }
    {
        // Recorded before any latch is waited on, so a call that a cancel ends during the wait is
        // in the list as well.
        const std::lock_guard<std::mutex> lock(FakeDataSourceConfig::RecordsLock());
        config.m_catalogCalls.push_back(call);
    }
    // Takes the place of the cancel flag for an engine built without one; such a wait cannot be
    // canceled. Static, so that it outlives the wait.
    static const std::atomic<bool> s_neverCanceled(false);
    for (const Support::orlek_wstring& argument : call.m_arguments)
    {
        const std::string text = argument.GetAsAnsiString(Support::ENC_UTF8);
        const std::string latch = FakeExecutionLatch::PathOf(text);
        // Arguments without a latch are passed over. When several name one, the waits follow each
        // other in argument order.
        if (!latch.empty())
        {
            AwaitLatch(latch, (nullptr != m_isCanceled) ? *m_isCanceled : s_neverCanceled,
                       FakeExecutionLatch::SecondsOf(text), "the catalog function");
        }
    }
    // Neither the table nor the restrictions select any rows: each catalog function gets the
    // configured result set as it stands.
    return FakeQueryExecutor::MakeResultSet();
}

IQueryExecutor* FakeDataEngine::Prepare(const Support::orlek_wstring& in_sqlQuery)
{
    // Comes first, so a hook that throws ends the preparation before any latch wait and before an
    // executor exists.
    if (FakeDataSourceConfig::Get().m_onPrepare)
    {
        FakeDataSourceConfig::Get().m_onPrepare(in_sqlQuery);
    }
    const std::string text = in_sqlQuery.GetAsAnsiString(Support::ENC_UTF8);
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix. Only the text behind the prefix is read as a latch; a query without it leaves held
    // empty, so a plain "LATCH" query is not held here but waits when it is executed.
    const std::string held = (0 == text.rfind(FakeQueryCommand::PREPARE_PREFIX, 0))
                                 ? text.substr(std::string(FakeQueryCommand::PREPARE_PREFIX).size())
                                 : std::string();
    const std::string latch = FakeExecutionLatch::PathOf(held);
    if (!latch.empty())
    {
        static const std::atomic<bool> s_neverCanceled(false);
        AwaitLatch(latch, (nullptr != m_isCanceled) ? *m_isCanceled : s_neverCanceled,
                   FakeExecutionLatch::SecondsOf(held), "the preparation");
    }
    // The executor gets the whole text, prefix included, and picks its command from that. It is
    // created only after the wait, so a canceled preparation leaves none behind.
    return new FakeQueryExecutor(in_sqlQuery, m_statement);
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek

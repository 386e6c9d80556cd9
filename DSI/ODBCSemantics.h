#pragma once

#include "DSI/DSITypes.h"
#include "DSI/TypeDescriptor.h"
#include "Support/TDWGuid.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Orlek
{
namespace Support
{
class SqlCData;
class SqlCTypeMetadata;
class SqlTypeMetadata;
}  // namespace Support

namespace DSI
{

class IConnection;
class IDriver;
class IQueryExecutor;
class IStatement;

// Choices the ODBC layer would otherwise make in one fixed way. A data source
// that wants other behaviour derives from this class; every hook here has the
// default behaviour.
class ODBCSemantics
{
public:
    enum ConnectionMethod : std::int32_t
    {
        CONNECTION_METHOD_BROWSE_CONNECT = 0,
        CONNECTION_METHOD_CONNECT = 1,
        CONNECTION_METHOD_DRIVER_CONNECT = 2
    };

    ODBCSemantics() {}

    virtual ~ODBCSemantics() {}

    // Told first thing by each connect function on a connection not yet connected.
    virtual void NotifyConnectionMethod(IConnection* in_connection, ConnectionMethod in_method) const;

    virtual void OnSqlDescribeParamReturnsZeroSize(IStatement* in_statement) const;

    // A row limit below the statement's own maximum (0: none) replaces it.
    virtual std::uint64_t GetRowLimit(IStatement* in_statement) const;

    virtual void GetSensitiveKeyValue(
        IConnection* in_connection, const Support::orlek_wstring& in_settingName,
        Support::orlek_wstring& io_value,
        const std::map<Support::orlek_wstring, Support::Variant,
                       Support::orlek_wstring::CaseInsensitiveComparator>& in_settings) const;

    // Called when a limit from GetRowLimit is reached; a class that overrides
    // GetRowLimit must override this as well.
    virtual void OnRowLimitReached(IStatement* in_statement) const;

    // True makes the ODBC layer keep parameter-set statuses in its own array.
    virtual bool HandleParameterSetStatuses(IQueryExecutor* in_executor, std::uint16_t* in_statusArray,
                                            std::uint16_t* in_operationArray,
                                            std::uint64_t in_parameterSetCount);

    virtual void SqlBindParameterPostHook(IStatement* in_statement, std::uint16_t in_parameterNumber,
                                          DSIParameterType in_parameterType, std::int16_t in_cType,
                                          std::int16_t in_sqlType, std::uint64_t in_columnSize,
                                          std::int16_t in_decimalDigits, bool in_isValuePointerNull,
                                          std::int64_t in_bufferLength,
                                          Support::SqlTypeMetadata& io_sqlMetadata,
                                          Support::SqlCTypeMetadata& io_cMetadata);

    // How the keys of connection-settings maps compare.
    virtual Support::orlek_wstring::CaseInsensitiveBehaviour GetCaseInsensitiveBehaviourForConnSettings(
        IConnection* in_connection);

    // The binding uses the arguments as the hook leaves them.
    virtual void SqlBindParameterPreHook(IStatement* in_statement, std::uint16_t& io_parameterNumber,
                                         std::int16_t& io_inputOutputType, std::int16_t& io_cType,
                                         std::int16_t& io_sqlType, std::uint64_t& io_columnSize,
                                         std::int16_t& io_decimalDigits, void*& io_valuePointer,
                                         std::int64_t& io_bufferLength, std::int64_t*& io_indicatorPointer);

    virtual void SqlGetDataPreHook(IStatement* in_statement, std::uint16_t in_column,
                                   Support::SqlTypeMetadata* in_metadata, Support::SqlCData* in_target);

    // True accepts autocommit off on a data source without transactions.
    virtual bool AllowFakeTransactions(IConnection* in_connection);

    // What a null catalog argument stands for: the current catalog.
    virtual Support::orlek_wstring GetFilterForNullCatalog(DSIMetadataTableID in_tableId,
                                                           IStatement* in_statement);

    virtual bool EnableAutoIPDByDefault(IConnection* in_connection);
};

// The hook set for a host that runs the data source as a server. The ODBC
// driver never creates one; the defaults make a complete object.
class ServerSemantics
{
public:
    // Not owned.
    explicit ServerSemantics(IDriver* in_driver) : m_driver(in_driver) {}

    virtual ~ServerSemantics() {}

    // An invalid, all-zero GUID.
    virtual const Support::TDWGuid& GetDSIIType() const;

    // The driver's version property, as it is now: a copy, which a later set of the property leaves as
    // it was.
    virtual Support::orlek_wstring GetDSIIVersion() const;

    virtual const Support::orlek_wstring& GetDSIIConfig() const;

    virtual const Support::orlek_wstring& GetServerSettingPrefix() const;

    // The position of the chosen version; the end when none is chosen.
    virtual std::vector<Support::orlek_wstring>::const_iterator NegotiateDSIIVersionOnConnection(
        IConnection* in_connection, const std::vector<Support::orlek_wstring>& in_versions, bool in_flag,
        Support::orlek_wstring& out_text) const;

    // The layout of the value record of the metadata's standard type.
    virtual TypeDescriptor CreateTypeDescriptor(const Support::SqlTypeMetadata& in_metadata) const;

    virtual bool ProvideRemoteIPDuringConnect(IConnection* in_connection) const;

protected:
    IDriver* m_driver;
};

}  // namespace DSI
}  // namespace Orlek

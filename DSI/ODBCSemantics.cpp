#include "DSI/ODBCSemantics.h"

#include "DSI/DSIConnPropertyKey.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IStatement.h"
#include "Support/OrlekAbort.h"
#include "Support/StepUtilities.h"

namespace Orlek
{
namespace DSI
{

namespace
{

const Support::orlek_wstring& EmptyText()
{
    static const Support::orlek_wstring s_empty("");
    return s_empty;
}

// A text of its own of a stored text value (empty for none): a plain copy would share the stored
// string's buffer, whose use count another thread's set of the value then drops inside the string
// library, out of the sanitizers' sight.
Support::orlek_wstring OwnCopy(const Support::AttributeValue& in_value)
{
    const Support::orlek_wstring* text = in_value->GetWStringValue();
    return (nullptr == text) ? Support::orlek_wstring()
                             : Support::orlek_wstring::Join(text, text + 1, Support::orlek_wstring());
}

}  // namespace

void ODBCSemantics::NotifyConnectionMethod(IConnection* /*in_connection*/,
                                           ConnectionMethod /*in_method*/) const
{
}

void ODBCSemantics::OnSqlDescribeParamReturnsZeroSize(IStatement* /*in_statement*/) const {}

std::uint64_t ODBCSemantics::GetRowLimit(IStatement* /*in_statement*/) const
{
    return 0;
}

void ODBCSemantics::GetSensitiveKeyValue(IConnection* /*in_connection*/,
                                         const Support::orlek_wstring& /*in_settingName*/,
                                         Support::orlek_wstring& /*io_value*/,
                                         const std::map<Support::orlek_wstring, Support::Variant,
                                                        Support::orlek_wstring::CaseInsensitiveComparator>&
                                         /*in_settings*/) const
{
}

void ODBCSemantics::OnRowLimitReached(IStatement* in_statement) const
{
    if (0 != GetRowLimit(in_statement))
    {
        ::orlek_abort(__func__, __FILE__, __LINE__, "%s",
                      "OnRowLimitReached must be overriden if GetRowLimit is.");
    }
    ::orlek_abort(__func__, __FILE__, __LINE__, "%s",
                  "Should never be called, unless GetRowLimit is overriden.");
}

bool ODBCSemantics::HandleParameterSetStatuses(IQueryExecutor* /*in_executor*/,
                                               std::uint16_t* /*in_statusArray*/,
                                               std::uint16_t* /*in_operationArray*/,
                                               std::uint64_t /*in_parameterSetCount*/)
{
    return false;
}

void ODBCSemantics::SqlBindParameterPostHook(
    IStatement* /*in_statement*/, std::uint16_t /*in_parameterNumber*/, DSIParameterType /*in_parameterType*/,
    std::int16_t /*in_cType*/, std::int16_t /*in_sqlType*/, std::uint64_t /*in_columnSize*/,
    std::int16_t /*in_decimalDigits*/, bool /*in_isValuePointerNull*/, std::int64_t /*in_bufferLength*/,
    Support::SqlTypeMetadata& /*io_sqlMetadata*/, Support::SqlCTypeMetadata& /*io_cMetadata*/)
{
}

Support::orlek_wstring::CaseInsensitiveBehaviour ODBCSemantics::GetCaseInsensitiveBehaviourForConnSettings(
    IConnection* /*in_connection*/)
{
    return Support::orlek_wstring::CASE_INSENSITIVE_DEFAULT;
}

void ODBCSemantics::SqlBindParameterPreHook(IStatement* /*in_statement*/,
                                            std::uint16_t& /*io_parameterNumber*/,
                                            std::int16_t& /*io_inputOutputType*/, std::int16_t& /*io_cType*/,
                                            std::int16_t& /*io_sqlType*/, std::uint64_t& /*io_columnSize*/,
                                            std::int16_t& /*io_decimalDigits*/, void*& /*io_valuePointer*/,
                                            std::int64_t& /*io_bufferLength*/,
                                            std::int64_t*& /*io_indicatorPointer*/)
{
}

void ODBCSemantics::SqlGetDataPreHook(IStatement* /*in_statement*/, std::uint16_t /*in_column*/,
                                      Support::SqlTypeMetadata* /*in_metadata*/,
                                      Support::SqlCData* /*in_target*/)
{
}

bool ODBCSemantics::AllowFakeTransactions(IConnection* /*in_connection*/)
{
    return false;
}

Support::orlek_wstring ODBCSemantics::GetFilterForNullCatalog(DSIMetadataTableID /*in_tableId*/,
                                                              IStatement* in_statement)
{
    const Support::AttributeValue catalog =
        in_statement->GetParentConnection()->GetProperty(DSI_CONN_CURRENT_CATALOG);
    // A set of the catalog on another thread may replace the stored value from here on.
    Support::StepUtilities::SendStepMessage("Took_CatalogFilter");
    return OwnCopy(catalog);
}

bool ODBCSemantics::EnableAutoIPDByDefault(IConnection* /*in_connection*/)
{
    return true;
}

const Support::TDWGuid& ServerSemantics::GetDSIIType() const
{
    static const Support::TDWGuid s_invalidGuid;
    return s_invalidGuid;
}

Support::orlek_wstring ServerSemantics::GetDSIIVersion() const
{
    return OwnCopy(m_driver->GetProperty(DSI_DRIVER_DRIVER_VER));
}

const Support::orlek_wstring& ServerSemantics::GetDSIIConfig() const
{
    return EmptyText();
}

const Support::orlek_wstring& ServerSemantics::GetServerSettingPrefix() const
{
    return EmptyText();
}

std::vector<Support::orlek_wstring>::const_iterator ServerSemantics::NegotiateDSIIVersionOnConnection(
    IConnection* /*in_connection*/, const std::vector<Support::orlek_wstring>& in_versions, bool /*in_flag*/,
    Support::orlek_wstring& /*out_text*/) const
{
    return in_versions.end();
}

TypeDescriptor ServerSemantics::CreateTypeDescriptor(const Support::SqlTypeMetadata& in_metadata) const
{
    return TypeDescriptor::GetDescriptorForStandardType(in_metadata);
}

bool ServerSemantics::ProvideRemoteIPDuringConnect(IConnection* /*in_connection*/) const
{
    return true;
}

}  // namespace DSI
}  // namespace Orlek

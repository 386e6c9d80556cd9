// Delivers one character or binary value in parts: the choice of the strategy.
#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "DSI/DSIDriverPropertyKey.h"
#include "DSI/IDriver.h"
#include "ODBC/DataProcessing/OutputDataAnsiBinaryStrategy.h"
#include "ODBC/DataProcessing/OutputDataCopyStrategy.h"
#include "ODBC/DataProcessing/OutputDataWStreamStrategy.h"
#include "ODBC/DataProcessing/OutputParamAdaptor.h"
#include "ODBC/DataProcessing/OutputTargetEncoding.h"
#include "ODBC/DataProcessing/ResultSetAdaptor.h"
#include "Support/AttributeData.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// The data source asks for character data read as binary to be re-encoded,
// and the source is not in the database's encoding: the encoding to re-encode to.
bool ReencodeBinaryTarget(const Support::SqlTypeMetadata& in_source, Support::EncodingType& out_target)
{
    // Re-encoding is optional: without a driver object, or unless the property is present and
    // equals 1, the answer is false and out_target is left as it was.
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetDSIDriver();
    if (nullptr == driver)
    {
        return false;
    }
    const Support::AttributeValue reencode =
        driver->GetProperty(DSI::DSI_DRIVER_REENCODE_BINARY_RETRIEVED_CHARS);
    if ((nullptr == reencode) || (1 != reencode->GetUInt32Value()))
    {
        return false;
    }
    // Character and wide character sources each have their own database encoding property; a
    // source of another kind has no text to re-encode.
    DSI::DSIDriverPropertyKey databaseKey;
    if (in_source.IsCharacterType())
    {
        databaseKey = DSI::DSI_DRIVER_DATABASE_CHAR_ENCODING;
    }
    else if (in_source.IsWideCharacterType())
    {
        databaseKey = DSI::DSI_DRIVER_DATABASE_WCHAR_ENCODING;
    }
    else
    {
        return false;
    }
    const Support::AttributeValue database = driver->GetProperty(databaseKey);
    // When the source is already in the database's encoding its bytes can go out as they are, so
    // no stream converter is needed.
    if ((nullptr == database) || (in_source.GetEncoding() == database->GetInt16Value()))
    {
        return false;
    }
    out_target = static_cast<Support::EncodingType>(database->GetInt16Value());
    return true;
}

}  // namespace

// No strategy exists after construction. InitializeStrategy must choose one, and the strategy must
// be given its target through SetTarget before Convert runs, since Convert dereferences the
// target.
OutputDataMultipartConverter::OutputDataMultipartConverter(DSI::IConnection& in_connection,
                                                           OutputDataSourceAdaptor* in_source,
                                                           DiagManager* in_diagMgr, std::uint16_t in_column,
                                                           bool in_calculateTotalLength)
    : OutputDataConverter(in_connection, in_source, in_diagMgr, in_column),
      m_calculateTotalLength(in_calculateTotalLength)
{
}

// The strategy holds plain pointers to this converter and its source. As a member of the derived
// class it is destroyed before the source, which belongs to the base.
OutputDataMultipartConverter::~OutputDataMultipartConverter() {}

// in_column is one-based, and the same number is used for the diagnostics. The adaptor creates its
// own cell through the connection's data factory.
Support::AutoPtr<OutputDataMultipartConverter> OutputDataMultipartConverter::MakeNewResultSetMultipartConverter(
    DSI::IConnection& in_connection, DiagManager* in_diagMgr, std::uint16_t in_column, DSI::IResult* in_result,
    bool in_calculateTotalLength)
{
    return Support::AutoPtr<OutputDataMultipartConverter>(new OutputDataMultipartConverter(
        in_connection, new ResultSetAdaptor(*in_connection.GetSqlDataFactory(), in_result, in_column), in_diagMgr,
        in_column, in_calculateTotalLength));
}

// The adaptor reads from the caller's cell, and the total length is requested for every output
// parameter.
Support::AutoPtr<OutputDataMultipartConverter> OutputDataMultipartConverter::
    MakeNewOutputParameterMultipartConverter(DSI::IConnection& in_connection, DiagManager* in_diagMgr,
                                             std::uint16_t in_parameter, Support::SqlData* in_sqlData)
{
    return Support::AutoPtr<OutputDataMultipartConverter>(new OutputDataMultipartConverter(
        in_connection, new OutputParamAdaptor(in_sqlData, in_parameter), in_diagMgr, in_parameter, true));
}

// Both sides must be character or binary: an integer column read as SQL_C_CHAR does not qualify.
bool OutputDataMultipartConverter::RequiresMultipartConverter(DSI::IConnection& in_connection,
                                                              std::int16_t in_sqlType, std::int16_t in_cType)
{
    return in_connection.GetSqlDataTypeUtilities()->IsCharacterOrBinaryType(in_sqlType) &&
           in_connection.GetSqlCDataTypeUtilities()->IsCharacterOrBinaryType(in_cType);
}

// The tests go from the most specific to the most general: a binary target first, then a binary
// source, then a plain copy, and conversion between encodings last. A new strategy begins at
// source offset 0, but the source's own flag is restored only by StartNewValue.
void OutputDataMultipartConverter::InitializeStrategy(std::int16_t in_cType)
{
    const Support::SqlTypeMetadata& source = *m_source->GetMetadata();
    OutputDataSourceAdaptor* adaptor = m_source.Get();
    Support::EncodingType reencodeTo = Support::ENC_INVALID;
    if (SQL_C_BINARY == in_cType)
    {
        if (ReencodeBinaryTarget(source, reencodeTo))
        {
            m_strategy.Attach(
                new OutputDataWStreamStrategy(this, adaptor, in_cType, reencodeTo, m_calculateTotalLength));
        }
        else
        {
            m_strategy.Attach(new OutputDataAnsiBinaryStrategy(this, adaptor, in_cType, m_calculateTotalLength));
        }
        return;
    }
    // A binary source has no character encoding to convert from, so it must be dealt with before
    // the encoding tests below.
    if (source.IsBinaryType())
    {
        m_strategy.Attach(new OutputDataAnsiBinaryStrategy(this, adaptor, in_cType, m_calculateTotalLength));
        return;
    }
    // Copying is preferred whenever the bytes already suit the target, as it needs no stream
    // converter.
    if (CanCopy(adaptor, in_cType, *m_connection))
    {
        m_strategy = CreateNewOutputDataCopyStrategy(this, adaptor, in_cType, m_calculateTotalLength);
        return;
    }
    // Here the target is text in an encoding that cannot be copied: SQL_C_CHAR takes the
    // connection's encoding, any other C type the driver manager's.
    const Support::EncodingType target = (SQL_C_CHAR == in_cType)
                                             ? TargetEncodingOf(SQL_C_CHAR, *m_connection)
                                             : Support::orlek_wstring::s_driverManagerEncoding;
    m_strategy.Attach(new OutputDataWStreamStrategy(this, adaptor, in_cType, target, m_calculateTotalLength));
}

void OutputDataMultipartConverter::StartNewValue()
{
    // Reading the previous value may have cleared this flag, and an output parameter throws on
    // GetData while it is false. The strategy may still be missing if no C type has been chosen.
    m_source->SetHasMoreData(true);
    if (!m_strategy.IsNull())
    {
        m_strategy->StartNewValue();
    }
}

}  // namespace ODBC
}  // namespace Orlek

// SQL character values into numbers, bits, dates, times, GUIDs, binaries and other character types.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlFrame.h"
#include "Support/IWStreamConverter.h"

namespace Orlek
{
namespace Support
{

class SqlCData;

// P is char* for a narrow source, wchar_t* for a wide one, whose code units
// its metadata's encoding gives.
ORLEK_SQLTOSQL_CLASS(CharToBitCvt, (typename P), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(VarLenToBinCvt, (typename P), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(CharToExactNumCvt, (typename P), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(CharToDateCvt, (typename P), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(CharToTimeCvt, (typename P), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(CharToTimestampCvt, (typename P), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(CharToNumCvt, (typename T), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(WCharToNumCvt, (typename T), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(CharToApproxNumCvt, (typename F), SSU_CHARACTER)
ORLEK_SQLTOSQL_CLASS(WCharToApproxNumCvt, (typename F), SSU_CHARACTER)

// The second Convert reads application text (wide text in the driver
// manager's encoding) and refuses a bad GUID as an invalid character value.
template <typename P>
class CharToGuidCvt : public ISqlToSqlConverter, public ICToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_CHARACTER);
    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override;
};

// Bytes copied as they are: binary to binary, and text between equal encodings.
class IdentVarLenCvt : public ISqlToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_CHARACTER);
};

// Text transcoded from the source cell's encoding into the target cell's.
// The stream converter is made by the first conversion and kept while the
// pair of encodings stays, so one converter serves one thread at a time.
template <typename P>
class CharToCharCvt : public ISqlToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_CHARACTER);

private:
    AutoPtr<IWStreamConverter> m_converter;
};

template <typename P>
class WCharToWCharCvt : public ISqlToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_CHARACTER);

private:
    AutoPtr<IWStreamConverter> m_converter;
};

}  // namespace Support
}  // namespace Orlek

// SQL numbers written as narrow or wide text.
#pragma once

#include "Conversion/SqlToSql/SqlToSqlFrame.h"

namespace Orlek
{
namespace Support
{

class SqlCData;

ORLEK_SQLTOSQL_CLASS(NumToCharCvt, (typename S), SSU_NUMBER_TEXT)
ORLEK_SQLTOSQL_CLASS(NumToWCharCvt, (typename S), SSU_NUMBER_TEXT)
ORLEK_SQLTOSQL_CLASS(UNumToCharCvt, (typename S), SSU_NUMBER_TEXT)
ORLEK_SQLTOSQL_CLASS(UNumToWCharCvt, (typename S), SSU_NUMBER_TEXT)

// REAL or DOUBLE as text; the second Convert takes an application value and
// ends the text with a terminator.
template <typename F>
class ApproxNumToCharCvt : public ISqlToSqlConverter, public ICToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_NUMBER_TEXT);
    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override;
};

template <typename F>
class ApproxNumToWCharCvt : public ISqlToSqlConverter, public ICToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_NUMBER_TEXT);
    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override;
};

class ExactNumToCharCvt : public ISqlToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_NUMBER_TEXT);
};

class ExactNumToWCharCvt : public ISqlToSqlConverter
{
public:
    ORLEK_SQLTOSQL_CONVERT(SSU_NUMBER_TEXT);
};

}  // namespace Support
}  // namespace Orlek

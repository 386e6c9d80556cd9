/*
 * Holds the description of one SQL type and derives column and display sizes from it. Sizes that
 * depend on length, precision or interval fields are computed on request; the others come back as
 * they were stored. The setters check values against the type currently set, reading the type
 * flags and m_tdwType, so the type must be in place for a check to apply. A sign change goes back
 * to the factory, since it alters other fields too.
 */
#include "Support/SqlTypeMetadata.h"

#include "Support/ConversionUtilities.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/OdbcTypeCodes.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <string>

namespace Orlek
{
namespace Support
{

using namespace OdbcCodes;

namespace
{

// Also caps the leading precision of intervals in SetLengthOrIntervalPrecision. The error
// parameters spell the limit as "9" and must change together with it.
const int16_t MAX_FRACTION_PRECISION = 9;

// Being noreturn lets the switch defaults below end without a return value. They are reached when
// the interval flag is set but m_sqlType is not an interval code.
[[noreturn]] void AbortNotInterval(int16_t in_sqlType)
{
    ::orlek_abort(__func__, __FILE__, __LINE__, "%d is not an interval SQL type",
                  static_cast<int>(in_sqlType));
}

}  // namespace

// SetIsUnsigned uses in_factory later, so the factory must outlive this object. The zeros stand
// until the factory's SetupStandardMetadata fills the fields.
SqlTypeMetadata::SqlTypeMetadata(SqlTypeMetadataFactory* in_factory)
    : m_factory(in_factory),
      m_columnSize(0),
      m_displaySize(0),
      m_dataSourceType(0),
      m_sqlType(0),
      m_userDataType(0),
      m_verboseType(0),
      m_dataTypeVersion(1),
      m_intervalCode(0),
      m_lengthOrIntervalPrecision(0),
      m_scale(0),
      m_precision(0),
      m_createParams(""),
      m_literalPrefix(""),
      m_literalSuffix(""),
      m_localTypeName(""),
      m_typeName(""),
      m_bufferOwnership(TDW_BUFFER_OWNED),
      m_isFixedPrecScale(false),
      m_isUnsigned(false),
      m_isWideType(false)
{
}

SqlTypeMetadata::~SqlTypeMetadata() {}

// SetScale stores its value unchecked, so a negative scale is first caught here.
void SqlTypeMetadata::CheckValidity() const
{
    if (!IsExactNumericType())
    {
        return;
    }
    if (m_precision < 0)
    {
        TDWErrors::ThrowBadPrecision(SI_ERR_PREC_LESS_THAN_ZERO);
    }
    if (m_scale < 0)
    {
        TDWErrors::ThrowBadScale(SI_ERR_SCALE_LESS_THAN_ZERO);
    }
}

uint32_t SqlTypeMetadata::GetColumnSize(uint32_t in_length) const
{
    const uint32_t precision = static_cast<uint32_t>(m_precision);
    if (IsBinaryType() || IsCharacterType() || IsWideCharacterType())
    {
        return in_length;
    }
    if (IsExactNumericType())
    {
        return precision;
    }
    if (TDW_SQL_TYPE_TIME == m_tdwType)
    {
        // "hh:mm:ss" takes 8 characters. A fraction adds the point and its digits, so precision 3
        // gives 12.
        return 0 != m_precision ? precision + 9 : 8;
    }
    if (TDW_SQL_TYPE_TIMESTAMP == m_tdwType)
    {
        // "yyyy-mm-dd hh:mm:ss" takes 19 characters, and precision 6 gives 26.
        return 0 != m_precision ? precision + 20 : 19;
    }
    if (!IsIntervalType())
    {
        return m_columnSize;
    }
    const uint32_t leading = static_cast<uint32_t>(m_lengthOrIntervalPrecision);
    const bool hasFraction = 0 != m_precision;
    switch (m_sqlType)
    {
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
            return leading;
        case SQL_INTERVAL_SECOND:
            return hasFraction ? leading + 1 + precision : leading;
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return leading + 3;
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return leading + 6;
        case SQL_INTERVAL_DAY_TO_SECOND:
            // With 2 leading and 6 fraction digits, "dd hh:mm:ss.ffffff" takes 2 + 10 + 6 = 18
            // characters.
            return hasFraction ? leading + 10 + precision : leading + 9;
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return hasFraction ? leading + 7 + precision : leading + 6;
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return hasFraction ? leading + 4 + precision : leading + 3;
        default:
            AbortNotInterval(m_sqlType);
    }
}

uint32_t SqlTypeMetadata::GetDisplaySize(uint32_t in_length) const
{
    const uint32_t precision = static_cast<uint32_t>(m_precision);
    if (IsCharacterType() || IsWideCharacterType())
    {
        return in_length;
    }
    if (IsBinaryType())
    {
        // Each byte is shown as two hexadecimal digits.
        return 2 * in_length;
    }
    if (IsExactNumericType())
    {
        if (m_precision == m_scale && ConversionUtilities::s_keepNumstringLeadingZero)
        {
            // The usual two extra places are for the sign and the point. With scale equal to
            // precision there are no integer digits, so a kept leading zero needs a third: -0.12
            // has precision 2 and takes 5 characters.
            return precision + 3;
        }
        return precision + 2;
    }
    if (TDW_SQL_TYPE_TIME == m_tdwType || TDW_SQL_TYPE_TIMESTAMP == m_tdwType)
    {
        return GetColumnSize(in_length);
    }
    if (!IsIntervalType())
    {
        return m_displaySize;
    }
    const uint32_t leading = static_cast<uint32_t>(m_lengthOrIntervalPrecision);
    switch (m_sqlType)
    {
        case SQL_INTERVAL_YEAR:
        case SQL_INTERVAL_MONTH:
        case SQL_INTERVAL_DAY:
        case SQL_INTERVAL_HOUR:
        case SQL_INTERVAL_MINUTE:
            return leading + 1;
        case SQL_INTERVAL_SECOND:
            return leading + 2 + precision;
        case SQL_INTERVAL_YEAR_TO_MONTH:
        case SQL_INTERVAL_DAY_TO_HOUR:
        case SQL_INTERVAL_HOUR_TO_MINUTE:
            return leading + 4;
        case SQL_INTERVAL_DAY_TO_MINUTE:
            return leading + 7;
        case SQL_INTERVAL_DAY_TO_SECOND:
            // One place more than the column size, for the sign: 2 leading and 6 fraction digits
            // give 19.
            return leading + 11 + precision;
        case SQL_INTERVAL_HOUR_TO_SECOND:
            return leading + 8 + precision;
        case SQL_INTERVAL_MINUTE_TO_SECOND:
            return leading + 5 + precision;
        default:
            AbortNotInterval(m_sqlType);
    }
}

void SqlTypeMetadata::SetScale(int16_t in_scale)
{
    m_scale = in_scale;
}

void SqlTypeMetadata::SetPrecision(int16_t in_precision)
{
    const bool isFractionOfSeconds =
        IsIntervalType() || TDW_SQL_TYPE_TIME == m_tdwType || TDW_SQL_TYPE_TIMESTAMP == m_tdwType;
    if (isFractionOfSeconds)
    {
        if (in_precision < 0)
        {
            TDWErrors::ThrowBadPrecision(SI_ERR_PREC_LESS_THAN_ZERO);
        }
        if (in_precision > MAX_FRACTION_PRECISION)
        {
            TDWErrors::ThrowBadPrecision(SI_ERR_PREC_EXCEEDED, {std::to_string(in_precision), "9"});
        }
    }
    else if (IsExactNumericType())
    {
        if (in_precision < 0)
        {
            TDWErrors::ThrowBadPrecision(SI_ERR_PREC_LESS_THAN_ZERO);
        }
        // Leaves room for the digits, a sign and a point, and replaces an octet length set
        // earlier.
        SetOctetLength(in_precision + 2);
    }
    m_precision = in_precision;
}

// The caller owns the copy. It is built as a plain SqlTypeMetadata, so state added by a derived
// class is not carried over.
SqlTypeMetadata* SqlTypeMetadata::Clone() const
{
    return new SqlTypeMetadata(*this);
}

void SqlTypeMetadata::SetLengthOrIntervalPrecision(uint64_t in_length)
{
    if (IsIntervalType() && in_length > static_cast<uint64_t>(MAX_FRACTION_PRECISION))
    {
        TDWErrors::ThrowBadPrecision(SI_ERR_PREC_EXCEEDED, {std::to_string(in_length), "9"});
    }
    m_lengthOrIntervalPrecision = in_length;
}

void SqlTypeMetadata::SetIsUnsigned(bool in_isUnsigned)
{
    ORLEK_TDW_ASSERT(m_factory);
    m_factory->SetTypeSign(this, in_isUnsigned);
}

}  // namespace Support
}  // namespace Orlek

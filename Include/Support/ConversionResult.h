#pragma once

#include "Support/AutoPtr.h"
#include "Support/SQLState.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IWarningListener;

// What happened to a value that did not convert cleanly.
enum ConversionState : int32_t
{
    CONV_LOGIC_ERROR = 0,
    CONV_INVALID_DATETIME_FORMAT = 1,
    CONV_INVALID_DATETIME_VALUE = 2,
    CONV_DATETIME_FIELD_OVERFLOW = 3,
    CONV_INVALID_DATA = 4,
    CONV_NUMERIC_OUT_OF_RANGE = 5,
    CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION = 6,
    CONV_STRING_TRUNCATION = 7,
    CONV_STRING_TRUNCATION_ERR = 8,
    CONV_FRACTIONAL_TRUNCATION = 9,
    CONV_INTERVAL_FIELD_OVERFLOW = 10,
    CONV_INVALID_CHAR_VAL_FOR_CAST = 11,
    CONV_OUT_OF_MEMORY = 12,
    CONV_INDICATOR_VAR_NOT_SUPPLIED = 13,
    CONV_RETRIEVAL_ERROR = 14,
    CONV_CUSTOM_STATE = 15,
    CONV_CUSTOM_CHECK = 16
};

// The direction of an overflow.
enum TypeConversionOverflowSpecifier : int32_t
{
    TCO_TOO_LARGE = 0,
    TCO_TOO_SMALL = 1,
    TCO_INVALID = 2
};

// The direction of a rounding.
enum TypeConversionFractionalTruncationSpecifier : int32_t
{
    TCFT_ROUNDED_UP = 0,
    TCFT_ROUNDED_DOWN = 1,
    TCFT_INVALID = 2
};

// A converter's report about one value. Check turns it into exactly one
// diagnostic: a posted warning, a posted error or a thrown error.
class ConversionResult
{
public:
    // Selects the copy constructor that may copy a CONV_CUSTOM_CHECK result.
    enum AllowCustomCheck
    {
        ALLOW_CUSTOM_CHECK
    };

    ConversionResult(const orlek_wstring& in_messageKey, ConversionState in_state, int32_t in_componentId,
                     TypeConversionOverflowSpecifier in_overflow = TCO_INVALID,
                     TypeConversionFractionalTruncationSpecifier in_fractionalTruncation = TCFT_INVALID,
                     bool in_isPreformatted = false);
    // A CONV_CUSTOM_STATE result with its literal SQLSTATE.
    ConversionResult(const orlek_wstring& in_messageKeyOrText, const SQLState& in_customState,
                     int32_t in_componentId, bool in_isPreformatted);
    ConversionResult(const ConversionResult& in_other);
    ConversionResult(const ConversionResult& in_other, AllowCustomCheck);
    virtual ~ConversionResult();

    ConversionResult& operator=(const ConversionResult&) = delete;

    virtual ConversionResult* Clone() const;

    // Returns true when it posted an error, false when it posted a warning.
    bool Check(IWarningListener& io_listener, int32_t in_column, int64_t in_row, bool in_throwOnError) const;

    const orlek_wstring& GetMessageKey() const { return m_messageKey; }
    bool IsPreformatted() const { return m_isPreformatted; }
    int32_t GetComponentId() const { return m_componentId; }
    ConversionState GetConversionState() const { return m_conversionState; }
    TypeConversionOverflowSpecifier GetOverflowSpecifier() const { return m_overflowSpecifier; }
    TypeConversionFractionalTruncationSpecifier GetFractionalTruncationSpecifier() const
    {
        return m_fractionalTruncationSpecifier;
    }
    const SQLState& GetCustomState() const { return m_customState; }

protected:
    virtual bool CheckCustom(IWarningListener& io_listener, int32_t in_column, int64_t in_row,
                             bool in_throwOnError) const;

private:
    orlek_wstring m_messageKey;
    bool m_isPreformatted;
    int32_t m_componentId;
    ConversionState m_conversionState;
    TypeConversionOverflowSpecifier m_overflowSpecifier;
    TypeConversionFractionalTruncationSpecifier m_fractionalTruncationSpecifier;
    SQLState m_customState;
};

extern const char* const g_numValOutOfRange;
extern const char* const g_unknown;

// The predefined results: shared, constant and built once; the MAKE_ accessors
// return the shared result, the others a new copy that the caller owns.
const ConversionResult& MAKE_DATETIME_FIELD_OVERFLOW();
AutoPtr<ConversionResult> DATETIME_FIELD_OVERFLOW_CONV_RESULT();
const ConversionResult& MAKE_NUMERIC_OUT_OF_RANGE(TypeConversionOverflowSpecifier in_overflowInfo);
AutoPtr<ConversionResult> NUMERIC_OUT_OF_RANGE_CONV_RESULT(TypeConversionOverflowSpecifier in_overflowInfo);
const ConversionResult& MAKE_STRING_TRUNCATION();
AutoPtr<ConversionResult> STRING_TRUNCATION_CONV_RESULT();
const ConversionResult& MAKE_STRING_TRUNCATION_ERR();
const ConversionResult& MAKE_FRACTIONAL_TRUNCATION(
    TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo);
AutoPtr<ConversionResult> FRACTIONAL_TRUNCATION_CONV_RESULT(
    TypeConversionFractionalTruncationSpecifier in_fractionalTruncationInfo);
const ConversionResult& MAKE_INTERVAL_FIELD_OVERFLOW(TypeConversionOverflowSpecifier in_overflowInfo);
AutoPtr<ConversionResult> INTERVAL_FIELD_OVERFLOW_CONV_RESULT(
    TypeConversionOverflowSpecifier in_overflowInfo);
const ConversionResult& MAKE_INVALID_LEADING_PRECISION();
AutoPtr<ConversionResult> INVALID_LEADING_PRECISION_CONV_RESULT();
const ConversionResult& MAKE_INVALID_FRACTIONAL_PRECISION();
const ConversionResult& MAKE_INVALID_CHAR_VAL_FOR_CAST();
AutoPtr<ConversionResult> INVALID_CHAR_VAL_FOR_CAST();
AutoPtr<ConversionResult> INVALID_MULTI_FIELD_INTERVAL_CONVERSION();
const ConversionResult& MAKE_RETRIEVAL_ERROR();
const ConversionResult& MAKE_INDICATOR_VAR_NOT_SUPPLIED();

}  // namespace Support
}  // namespace Orlek

/*
 * Numbers the support runtime's failures from 0 to 75 and pairs them with a diagnostic state and a
 * message key. The numbering has no gaps, so a type can serve directly as the index of its row in
 * the static table. A SupportError is made from one type and is read-only afterwards: it has
 * accessors but no setters. SupportException, InvalidArgumentException and
 * InvalidOperationException take such an object in their constructors.
 */
#pragma once

#include "Support/DiagState.h"
#include "Support/MessageKey.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
// The support runtime's own errors; each has one state and one message key.
enum SupportErrorType : std::int32_t
{
    // A bound, not an error of its own: it shares 0 with SI_ERR_STR_RIGHT_TRUNC, so a switch
    // cannot have a case for both.
    SI_ERR_MIN = 0,
    SI_ERR_STR_RIGHT_TRUNC = 0,
    SI_ERR_FRACTIONAL_TRUNC = 1,
    SI_ERR_RESTRICTED_DATA_TYPE_ATTR = 2,
    SI_ERR_INVALID_MULTI_FIELD_INTERVAL_CONV = 3,
    SI_ERR_STR_RIGHT_TRUNC_ERR = 4,
    SI_ERR_NUMERIC_VAL_OUT_OF_RANGE = 5,
    SI_ERR_INVALID_DATETIME_FORMAT = 6,
    SI_ERR_INVALID_DATE_FORMAT = 7,
    SI_ERR_INVALID_TIME_FORMAT = 8,
    SI_ERR_INVALID_TIMESTAMP_FORMAT = 9,
    SI_ERR_INVALID_DATETIME_VALUE = 10,
    SI_ERR_INVALID_DATE_VALUE = 11,
    SI_ERR_INVALID_TIME_VALUE = 12,
    SI_ERR_INVALID_TIMESTAMP_VALUE = 13,
    SI_ERR_INVALID_YEAR_MONTH_INTERVAL_VALUE = 14,
    SI_ERR_INVALID_DAY_HOUR_INTERVAL_VALUE = 15,
    SI_ERR_INVALID_DAY_MINUTE_INTERVAL_VALUE = 16,
    SI_ERR_INVALID_DAY_SECOND_INTERVAL_VALUE = 17,
    SI_ERR_INVALID_HOUR_MINUTE_INTERVAL_VALUE = 18,
    SI_ERR_INVALID_HOUR_SECOND_INTERVAL_VALUE = 19,
    SI_ERR_INVALID_MINUTE_SECOND_INTERVAL_VALUE = 20,
    SI_ERR_INVALID_SECOND_INTERVAL_VALUE = 21,
    SI_ERR_INVALID_SINGLE_FIELD_INTERVAL_VALUE = 22,
    SI_ERR_INTERVAL_ARITH_OVERFLOW = 23,
    SI_ERR_DATETIME_FIELD_OVERFLOW = 24,
    SI_ERR_INTERVAL_FIELD_OVERFLOW = 25,
    SI_ERR_LEADING_PRECISION_EXCEEDED = 26,
    SI_ERR_FRACTIONAL_PRECISION_EXCEEDED = 27,
    SI_ERR_INVALID_CHAR_VAL_FOR_CAST = 28,
    SI_ERR_INVALID_GUID_VALUE = 29,
    SI_ERR_CONV_INVALID_DATA = 30,
    SI_ERR_CONV_LOGIC_ERROR = 31,
    SI_ERR_INVALID_ARG = 32,
    SI_ERR_INVALID_ARG_PARAM = 33,
    SI_ERR_INVALID_OPR = 34,
    SI_ERR_DATA_CONV_ALG_ERROR = 35,
    SI_ERR_DATA_CONV_NOT_SUPPORTED = 36,
    SI_ERR_DATA_CONV_ALG_NOT_SUPPORTED = 37,
    SI_ERR_SEMAPHORE_MAX_VALUE = 38,
    SI_ERR_SEMAPHORE_INIT = 39,
    SI_ERR_TDW_C_TYPE_NOT_FOUND = 40,
    SI_ERR_TDW_NUMERIC_ARITHMETIC = 41,
    SI_ERR_TDW_NUMERIC_OPR_ON_INVALID = 42,
    SI_ERR_TDW_NUMERIC_STRING = 43,
    SI_ERR_TDW_NUMERIC_VALUE = 44,
    SI_ERR_TDW_NUMERIC_RANGE = 45,
    SI_ERR_TDW_SQL_TYPE_NOT_FOUND = 46,
    SI_ERR_UNEXPECTED_BUFFER_END = 47,
    SI_ERR_BUFFER_DESCRIPTOR_LOOP = 48,
    SI_ERR_CANNOT_GENERATE_HANDLE = 49,
    SI_ERR_WARNING_LISTENER_NOT_VALID = 50,
    SI_ERR_PREC_LESS_THAN_ZERO = 51,
    SI_ERR_PREC_EXCEEDED = 52,
    SI_ERR_SCALE_LESS_THAN_ZERO = 53,
    SI_ERR_HANDLE_INSERTION_FAILED = 54,
    SI_ERR_INVALID_SQL_TDW_TYPE = 55,
    SI_ERR_INVALID_SQL_TYPE = 56,
    SI_ERR_INVALID_PARAM_SQL_DATA_TYPE = 57,
    SI_ERR_OUT_OF_MEMORY = 58,
    SI_ERR_OUT_OF_MEM_TO_SERIALIZE = 59,
    SI_ERR_IS_AUTH_FAILED = 60,
    SI_ERR_IS_ACQUIRE_CRED_FAILED = 61,
    SI_ERR_GSSAPI_DELAY_LOAD_FAILED = 62,
    SI_ERR_THREAD_IMPERSONATION_FAILED = 63,
    SI_ERR_FAILED_GET_USERNAME = 64,
    SI_ERR_SECURITY_CONTEXT_IN_PROGRESS = 65,
    SI_ERR_NO_SECURITY_API = 66,
    SI_ERR_INVALID_NUMERIC = 67,
    SI_ERR_LIB_LOAD = 68,
    SI_ERR_LIB_FUNCT_LOAD = 69,
    SI_ERR_SWAP_FILE_ENCRYPT = 70,
    SI_ERR_SWAP_LIMIT = 71,
    SI_ERR_SWAP_WRITE = 72,
    SI_ERR_INVALID_CONN_STR = 73,
    SI_ERR_CHECK_VALIDITY_FAILED = 74,
    SI_ERR_ICU = 75,
    // Equal to the last type, not the number of types: the table is sized SI_ERR_MAX + 1, which
    // gives 76 rows. A type added as 76 has to raise this value and bring its own row; one
    // inserted in the middle would shift the rows after it.
    SI_ERR_MAX = 75
};

// One row of the support error table.
struct SupportErrorRecord
{
    SupportErrorType m_errType;
    DiagState m_diagState;
    // A plain pointer that the record does not free, so the text must live as long as the table,
    // as a string literal does.
    const char* m_msgKey;
};

// The state and key of a SupportErrorType; row and column stay -1.
class SupportError
{
public:
    explicit SupportError(SupportErrorType in_errType);

    DiagState GetDiagState() const { return m_diagState; }
    // The reference points into this object; a caller that outlives a temporary SupportError, such
    // as the ones the throw macros build, needs a copy.
    const orlek_wstring& GetMsgKey() const { return m_msgKey; }
    std::int64_t GetRowNumber() const { return m_rowNumber; }
    std::int32_t GetColNumber() const { return m_colNumber; }

    // One row per type, in type order.
    static const SupportErrorRecord s_errorTable[SI_ERR_MAX + 1];

private:
    DiagState m_diagState;
    std::int64_t m_rowNumber;
    std::int32_t m_colNumber;
    orlek_wstring m_msgKey;
};

// The keys thrown most often.
constexpr const char SI_EK_INVALID_ARG[] = MSG_KEY("InvalidArgument");
// A constexpr array at namespace scope has internal linkage, so several source files can include
// this header without a duplicate definition.
constexpr const char SI_EK_INVALID_OPR[] = MSG_KEY("InvalidOperation");

}  // namespace Support
}  // namespace Orlek

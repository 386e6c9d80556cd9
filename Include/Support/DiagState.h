/*
 * Numbers the diagnostic conditions that the driver can report, so that code can pass a small
 * integer instead of a five-character SQLSTATE. An ErrorException can be built from one of these
 * values or from an SQLState, and GetStateKey gives the value back. The numbers run without gaps
 * in ascending SQLSTATE order, which puts class 01 first and lets severity be read from the number
 * alone. The four bounds at the end name the edges of the two ranges and must stay in step with
 * the list.
 */
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{

// Diagnostic states: 0..14 are warnings, 15..106 errors. Each maps to exactly
// one ODBC 3.x SQLSTATE (see SQLState).
enum DiagState : std::int32_t
{
    // Lies outside both ranges, so it is neither warning nor error. A warning test needs both
    // bounds: with "<= LAST_WARNING" alone, -1 would pass as a warning.
    DIAG_INVALID = -1,

    DIAG_GENERAL_WARNING = 0,             // 01000
    DIAG_CURSOR_OPERATION_CONFLICT = 1,   // 01001
    DIAG_DISCONNECT_ERROR = 2,            // 01002
    DIAG_NULL_VALUE_ELIMINATED = 3,       // 01003
    // The warning half of a pair: 01004 reports output text cut to fit the caller's buffer while
    // the call still succeeds. DIAG_STR_RIGHT_TRUNC (22001) is the error for the same kind of
    // loss, so the choice between 4 and 30 decides whether the call fails.
    DIAG_STR_RIGHT_TRUNC_WARNING = 4,     // 01004
    DIAG_PRIVILEGE_NOT_REVOKED = 5,       // 01006
    DIAG_PRIVILEGE_NOT_GRANTED = 6,       // 01007
    DIAG_INVALID_CONN_STR_ATTR = 7,       // 01S00
    DIAG_ERROR_IN_ROW = 8,                // 01S01
    DIAG_OPT_VAL_CHANGED = 9,             // 01S02
    DIAG_CANCEL_TREATED_AS_CLOSE = 10,    // 01S05
    DIAG_FETCH_BEFORE_FIRST_ROWSET = 11,  // 01S06
    // Loss of fraction digits only: 123.45 fetched as an integer gives 123 with this warning. When
    // whole digits would be lost, as with 300 into a signed 8-bit integer, the state is
    // DIAG_NUMERIC_VAL_OUT_OF_RANGE.
    DIAG_FRACTIONAL_TRUNC = 12,           // 01S07
    DIAG_ERROR_SAVING_FILE_DSN = 13,      // 01S08
    DIAG_INVALID_KEYWORD = 14,            // 01S09

    // First error. A new warning placed before it would shift every later number, so FIRST_ERROR,
    // LAST_WARNING and LAST_ERROR would have to move too, along with anything indexed by these
    // values.
    DIAG_WRONG_NUM_PARAMS = 15,                     // 07001
    DIAG_COUNT_FIELD_INCORRECT = 16,                // 07002
    DIAG_PREPD_STMT_NOT_CURSOR_SPEC = 17,           // 07005
    DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION = 18,  // 07006
    DIAG_INVALID_DSCPTR_INDEX = 19,                 // 07009
    DIAG_INVALID_USE_OF_DEFAULT_PARAM = 20,         // 07S01
    // The connection could not be established; a link that breaks after connecting is
    // DIAG_COMM_LINK_FAILURE instead.
    DIAG_UNABLE_TO_CONNECT = 21,                    // 08001
    DIAG_CONN_NAME_IN_USE = 22,                     // 08002
    DIAG_CONN_NOT_OPEN = 23,                        // 08003
    DIAG_SERVER_REJECTED_CONN = 24,                 // 08004
    DIAG_CONN_FAILURE_DURING_TRANSACTION = 25,      // 08007
    DIAG_COMM_LINK_FAILURE = 26,                    // 08S01
    DIAG_CARDINALITY_VIOLATION = 27,                // 21000
    DIAG_INSERT_VALUE_LIST_MISMATCH = 28,           // 21S01
    DIAG_DEGREE_MISMATCH = 29,                      // 21S02
    DIAG_STR_RIGHT_TRUNC = 30,                      // 22001
    DIAG_INDICATOR_VAR_REQUIRED = 31,               // 22002
    DIAG_NUMERIC_VAL_OUT_OF_RANGE = 32,             // 22003
    DIAG_INVALID_DATETIME_FORMAT = 33,              // 22007
    DIAG_DATETIME_FIELD_OVERFLOW = 34,              // 22008
    DIAG_DIVISION_BY_ZERO = 35,                     // 22012
    DIAG_INTERVAL_FIELD_OVERFLOW = 36,              // 22015
    DIAG_INVALID_CHAR_VAL_FOR_CAST = 37,            // 22018
    DIAG_INVALID_ESC_CHAR = 38,                     // 22019
    DIAG_INVALID_ESC_SQNCE = 39,                    // 22025
    DIAG_STR_DATA_LENGTH_MISMATCH = 40,             // 22026
    DIAG_INTEGRITY_CONSTRAINT_VIOLATION = 41,       // 23000
    DIAG_INVALID_CURSOR_STATE = 42,                 // 24000
    DIAG_INVALID_TRANSACTION_STATE = 43,            // 25000
    DIAG_TRANSACTION_STATE_UNKNOWN = 44,            // 25S01
    DIAG_TRANSACTION_STILL_ACTIVE = 45,             // 25S02
    DIAG_TRANSACTION_ROLLED_BACK = 46,              // 25S03
    DIAG_INVALID_AUTH_SPEC = 47,                    // 28000
    DIAG_INVALID_CURSOR_NAME = 48,                  // 34000
    DIAG_DUPLICATE_CURSOR_NAME = 49,                // 3C000
    DIAG_INVALID_CATALOG_NAME = 50,                 // 3D000
    DIAG_INVALID_SCHEMA_NAME = 51,                  // 3F000
    // Under ODBC the transaction was rolled back because of a conflict such as a deadlock, so a
    // caller retries the whole transaction, not just the last statement.
    DIAG_SERIALIZATION_FAILURE = 52,                // 40001
    DIAG_CONSTRAINT_VIOLATION_ROLLBACK = 53,        // 40002
    DIAG_STMT_COMPLETION_UNKNOWN = 54,              // 40003
    DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION = 55,       // 42000
    DIAG_TABLE_OR_VIEW_ALREADY_EXISTS = 56,         // 42S01
    DIAG_TABLE_OR_VIEW_NOT_FOUND = 57,              // 42S02
    DIAG_INDEX_ALREADY_EXISTS = 58,                 // 42S11
    DIAG_INDEX_NOT_FOUND = 59,                      // 42S12
    DIAG_COLUMN_ALREADY_EXISTS = 60,                // 42S21
    DIAG_COLUMN_NOT_FOUND = 61,                     // 42S22
    DIAG_WITH_CHECK_OPTION_VIOLATION = 62,          // 44000
    // The catch-all for errors without a more specific SQLSTATE; the message text and native code
    // then carry the detail.
    DIAG_GENERAL_ERROR = 63,                        // HY000
    DIAG_MEM_ALLOC_ERROR = 64,                      // HY001
    DIAG_INVALID_APP_BUFFER_TYPE = 65,              // HY003
    DIAG_INVALID_SQL_DATA_TYPE = 66,                // HY004
    DIAG_STMT_NOT_PREPARED = 67,                    // HY007
    DIAG_OPERATION_CANCELED = 68,                   // HY008
    DIAG_INVALID_NULL_PTR = 69,                     // HY009
    DIAG_FUNC_SQNCE_ERR = 70,                       // HY010
    DIAG_ATTR_CANNOT_BE_SET_NOW = 71,               // HY011
    DIAG_INVALID_TRANSACTION_OPCODE = 72,           // HY012
    DIAG_MEMORY_MANAGEMENT_ERROR = 73,              // HY013
    DIAG_HANDLE_LIMIT_EXCEEDED = 74,                // HY014
    DIAG_NO_CURSOR_NAME_AVAILABLE = 75,             // HY015
    DIAG_CANT_MODIFY_ROW_DSCPTR = 76,               // HY016
    DIAG_INVALID_USE_OF_AUTO_DSCPTR = 77,           // HY017
    DIAG_SERVER_DECLINED_CANCEL = 78,               // HY018
    DIAG_NON_CHAR_BINARY_DATA_IN_PIECES = 79,       // HY019
    DIAG_ATTEMPT_TO_CONCAT_NULL = 80,               // HY020
    DIAG_INCONSISTENT_DSCPTR_INFO = 81,             // HY021
    DIAG_INVALID_ATTR_VAL = 82,                     // HY024
    DIAG_INVALID_STR_OR_BUFFER_LENGTH = 83,         // HY090
    DIAG_INVALID_DSCPTR_FIELD_IDENT = 84,           // HY091
    DIAG_INVALID_ATTR_OPT_IDENT = 85,               // HY092
    DIAG_FUNC_TYPE_OUT_OF_RANGE = 86,               // HY095
    DIAG_INVALID_INFO_TYPE = 87,                    // HY096
    DIAG_COLUMN_TYPE_OUT_OF_RANGE = 88,             // HY097
    DIAG_SCOPE_TYPE_OUT_OF_RANGE = 89,              // HY098
    DIAG_NULLABLE_TYPE_OUT_OF_RANGE = 90,           // HY099
    DIAG_UNIQUENESS_OPT_TYPE_OUT_OF_RANGE = 91,     // HY100
    DIAG_ACCURACY_OPT_TYPE_OUT_OF_RANGE = 92,       // HY101
    DIAG_INVALID_RETRIEVAL_CODE = 93,               // HY103
    DIAG_INVALID_PRECISION_OR_SCALE = 94,           // HY104
    DIAG_INVALID_PARAM_TYPE = 95,                   // HY105
    DIAG_FETCH_TYPE_OUT_OF_RANGE = 96,              // HY106
    DIAG_ROW_VAL_OUT_OF_RANGE = 97,                 // HY107
    DIAG_INVALID_CURSOR_POS = 98,                   // HY109
    DIAG_INVALID_DRIVER_COMPLETION = 99,            // HY110
    DIAG_INVALID_BOOKMARK_VAL = 100,                // HY111
    // For a valid request that the driver does not support, as opposed to an unknown identifier
    // such as DIAG_INVALID_ATTR_OPT_IDENT.
    DIAG_OPTL_FEAT_NOT_IMPLD = 101,                 // HYC00
    // Covers an expired query timeout, while HYT01 below concerns the connection timeout.
    DIAG_TIMEOUT_EXPIRED = 102,                     // HYT00
    DIAG_CONN_TIMEOUT_EXPIRED = 103,                // HYT01
    DIAG_NO_DSN_OR_DRIVER = 104,                    // IM007
    DIAG_DIALOG_FAILED = 105,                       // IM008
    DIAG_TRANSLATION_DLL_LOAD_FAILED = 106,         // IM009

    // These bounds repeat values of enumerators above, so a switch cannot have a case for both
    // FIRST_WARNING and DIAG_GENERAL_WARNING. Both ends are inclusive: 14 is still a warning and
    // 15 already an error.
    FIRST_WARNING = 0,
    LAST_WARNING = 14,
    FIRST_ERROR = 15,
    // As numbering starts at 0, a table with one entry per state needs LAST_ERROR + 1 entries,
    // which is 107.
    LAST_ERROR = 106
};

}  // namespace Support
}  // namespace Orlek

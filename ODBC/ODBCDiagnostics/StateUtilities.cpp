// SQLSTATE questions of the ODBC layer: 3.x states, their 2.x forms and origins.
#include "ODBC/ODBCDiagnostics/StateUtilities.h"

#include "Support/OrlekAbort.h"

#include <cstring>

namespace Orlek
{
namespace ODBC
{

// Answers which 2.x SQLSTATE stands for a 3.x one and which standard a state's class and subclass
// come from. Two tables, one of states that keep their text and one of renamed states, are merged
// into a map when the single instance is first needed. ConvertODBC3xTo2xState looks a state up
// there and falls back on a default chosen by its class. The origin questions do not use the map:
// the class origin goes by the text's first two characters, the subclass origin by a list of
// DiagState values.
const char* const DEFAULT_WARNING_SQLSTATE = "01000";
const char* const DEFAULT_ERROR_SQLSTATE = "S1000";
const char* const ODBC_3_ORIGIN = "ODBC 3.0";
const char* const ISO_9075_ORIGIN = "ISO 9075";

namespace
{

// clang-format off
// The 3.x SQLSTATEs whose 2.x form is the same text.
const char* const UNCHANGED_IN_ODBC2[] = {
    "01000", "01002", "01004", "01006", "01S00", "01S01", "01S02", "01S03", "01S04", "01S05",
    "07001", "07006", "08001", "08002", "08003", "08004", "08007", "08S01", "21000", "21S01",
    "21S02", "22001", "22003", "22005", "22008", "22012", "22026", "23000", "24000", "25000",
    "28000", "34000", "37000", "3C000", "40001", "70100", "S1002", "S1094", "S1108", "S1T00",
    "IM007", "IM008", "IM009"};

// 3.x SQLSTATE, its 2.x form.
const char* const RENAMED_IN_ODBC2[][2] = {
    {"01001", "01000"}, {"01003", "01000"}, {"01007", "01000"}, {"01S06", "01000"},
    {"01S07", "01000"}, {"01S08", "01000"}, {"01S09", "01000"},
    {"22018", "22005"}, {"07005", "24000"}, {"42000", "37000"},
    {"42S01", "S0001"}, {"42S02", "S0002"}, {"42S11", "S0011"}, {"42S12", "S0012"},
    {"42S21", "S0021"}, {"42S22", "S0022"},
    {"07002", "S1000"}, {"07S01", "S1000"}, {"22002", "S1000"}, {"22007", "S1000"},
    {"22015", "S1000"}, {"22019", "S1000"}, {"22025", "S1000"}, {"25S01", "S1000"},
    {"25S02", "S1000"}, {"25S03", "S1000"}, {"3D000", "S1000"}, {"3F000", "S1000"},
    {"40003", "S1000"}, {"44000", "S1000"}, {"HY000", "S1000"}, {"HY007", "S1000"},
    {"HY013", "S1000"}, {"HY014", "S1000"}, {"HY016", "S1000"}, {"HY017", "S1000"},
    {"HY018", "S1000"}, {"HY019", "S1000"}, {"HY020", "S1000"}, {"HY021", "S1000"},
    {"HY024", "S1000"},
    {"HY001", "S1001"}, {"07009", "S1002"}, {"HY003", "S1003"}, {"HY004", "S1004"},
    {"HY008", "S1008"}, {"HY009", "S1009"}, {"HY010", "S1010"}, {"HY011", "S1011"},
    {"HY012", "S1012"}, {"HY015", "S1015"},
    {"HY090", "S1090"}, {"HY091", "S1091"}, {"HY092", "S1092"}, {"HY093", "S1093"},
    {"HY095", "S1095"}, {"HY096", "S1096"}, {"HY097", "S1097"}, {"HY098", "S1098"},
    {"HY099", "S1099"}, {"HY100", "S1100"}, {"HY101", "S1101"},
    {"HY103", "S1103"}, {"HY104", "S1104"}, {"HY105", "S1105"}, {"HY106", "S1106"},
    {"HY107", "S1107"}, {"HY109", "S1109"}, {"HY110", "S1110"}, {"HY111", "S1111"},
    {"HYC00", "S1C00"}, {"HYT00", "S1T00"}, {"HYT01", "S1T01"}};

// The diagnostic states for which ODBC documents the subclass origin "ODBC 3.0".
const Support::DiagState ODBC_SPECIFIC_STATES[] = {
    Support::DIAG_INVALID_CONN_STR_ATTR, Support::DIAG_ERROR_IN_ROW, Support::DIAG_OPT_VAL_CHANGED,
    Support::DIAG_FETCH_BEFORE_FIRST_ROWSET, Support::DIAG_FRACTIONAL_TRUNC,
    Support::DIAG_INVALID_USE_OF_DEFAULT_PARAM, Support::DIAG_COMM_LINK_FAILURE,
    Support::DIAG_INSERT_VALUE_LIST_MISMATCH, Support::DIAG_DEGREE_MISMATCH,
    Support::DIAG_TRANSACTION_STATE_UNKNOWN, Support::DIAG_TRANSACTION_STILL_ACTIVE,
    Support::DIAG_TRANSACTION_ROLLED_BACK,
    Support::DIAG_TABLE_OR_VIEW_ALREADY_EXISTS, Support::DIAG_TABLE_OR_VIEW_NOT_FOUND,
    Support::DIAG_INDEX_ALREADY_EXISTS, Support::DIAG_INDEX_NOT_FOUND, Support::DIAG_COLUMN_ALREADY_EXISTS,
    Support::DIAG_COLUMN_NOT_FOUND,
    Support::DIAG_FUNC_TYPE_OUT_OF_RANGE, Support::DIAG_COLUMN_TYPE_OUT_OF_RANGE,
    Support::DIAG_SCOPE_TYPE_OUT_OF_RANGE, Support::DIAG_NULLABLE_TYPE_OUT_OF_RANGE,
    Support::DIAG_UNIQUENESS_OPT_TYPE_OUT_OF_RANGE, Support::DIAG_ACCURACY_OPT_TYPE_OUT_OF_RANGE,
    Support::DIAG_INVALID_PARAM_TYPE, Support::DIAG_ROW_VAL_OUT_OF_RANGE, Support::DIAG_INVALID_CURSOR_POS,
    Support::DIAG_INVALID_DRIVER_COMPLETION, Support::DIAG_INVALID_BOOKMARK_VAL,
    Support::DIAG_TIMEOUT_EXPIRED, Support::DIAG_CONN_TIMEOUT_EXPIRED,
    Support::DIAG_NO_DSN_OR_DRIVER, Support::DIAG_DIALOG_FAILED};
// clang-format on

const char* Text(const Support::SQLState& in_state)
{
    // A state that was never set has no text to look up or compare, so each question asked by text
    // stops here first.
    ORLEK_ASSERT(in_state.IsSet());
    return in_state.c_str();
}

// The class is the first two characters of the five: "01S07" has class "01", so it is a warning.
bool HasClass(const Support::SQLState& in_state, const char* in_class)
{
    return 0 == std::strncmp(Text(in_state), in_class, 2);
}

}  // namespace

StateUtilities::StateUtilities()
{
    for (const char* state : UNCHANGED_IN_ODBC2)
    {
        m_odbc2xStates[state] = state;
    }
    // Assignment through the index would let this table win over the one above for a state in
    // both. At present they share no key, and a new state belongs in just one of them.
    for (const auto& pair : RENAMED_IN_ODBC2)
    {
        m_odbc2xStates[pair[0]] = pair[1];
    }
}

const StateUtilities& StateUtilities::GetInstance()
{
    // Built on the first call, and the language guarantees that threads arriving together
    // construct it once. It is const afterwards, so lookups need no lock.
    static const StateUtilities s_instance;
    return s_instance;
}

// The result is the 3.x form; a caller serving an ODBC 2 application passes it on to
// ConvertODBC3xTo2xState.
Support::SQLState StateUtilities::GetODBC3xState(Support::DiagState in_diagState)
{
    return Support::SQLState(in_diagState);
}

Support::SQLState StateUtilities::ConvertODBC3xTo2xState(const Support::SQLState& in_state)
{
    return GetInstance().GetODBC2xStateFrom3xState(in_state);
}

Support::SQLState StateUtilities::GetODBC2xStateFrom3xState(const Support::SQLState& in_state) const
{
    // The map's keys are std::string, so the search compares the text and not the pointer. For
    // example "42S02" finds "S0002", and "01004" finds itself.
    std::map<std::string, std::string>::const_iterator found = m_odbc2xStates.find(Text(in_state));
    if (m_odbc2xStates.end() != found)
    {
        return Support::SQLState(found->second.c_str());
    }
    // A state in neither table keeps only its severity: "HY117" becomes "S1000", while an unlisted
    // state of class "01" becomes "01000" and so remains a warning.
    return Support::SQLState(HasClass(in_state, "01") ? DEFAULT_WARNING_SQLSTATE : DEFAULT_ERROR_SQLSTATE);
}

// Looks at the class alone: "IM007" answers "ODBC 3.0", but "42S02" has class "42" and answers
// "ISO 9075", although its subclass is one that ODBC defines.
const char* StateUtilities::GetClassOrigin(const Support::SQLState& in_state)
{
    return HasClass(in_state, "IM") ? ODBC_3_ORIGIN : ISO_9075_ORIGIN;
}

// Takes the DiagState and not the text, so unlike GetClassOrigin it cannot be asked about a state
// known only by its SQLSTATE.
const char* StateUtilities::GetSubclassOrigin(Support::DiagState in_diagState)
{
    return IsStateODBCSpecific(in_diagState) ? ODBC_3_ORIGIN : ISO_9075_ORIGIN;
}

bool StateUtilities::IsStateODBCSpecific(Support::DiagState in_diagState)
{
    // A plain scan from the front, so the order of the table has no meaning and an entry can be
    // added anywhere.
    for (Support::DiagState state : ODBC_SPECIFIC_STATES)
    {
        if (state == in_diagState)
        {
            return true;
        }
    }
    return false;
}

}  // namespace ODBC
}  // namespace Orlek

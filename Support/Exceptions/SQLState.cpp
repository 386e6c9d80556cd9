/*
 * Maps diagnostic states to five-character SQLSTATE codes and holds one such code as a value. The
 * lookup table is indexed directly by the state, so its rows must stay in the order of the
 * DiagState values, and CheckDiagState guards both places that index it. Each constructor clears
 * the buffer before copying, which the byte-wise comparison and IsSet depend on.
 */
#include "Support/SQLState.h"

#include "Support/OrlekAbort.h"

#include <cstring>

namespace Orlek
{
namespace Support
{
namespace
{
// The SQLSTATE of every diagnostic state, indexed by the state.
const char g_stateLookupTable[LAST_ERROR + 1][6] = {
    "01000", "01001", "01002", "01003", "01004", "01006", "01007", "01S00", "01S01", "01S02", "01S05",
    "01S06", "01S07", "01S08", "01S09", "07001", "07002", "07005", "07006", "07009", "07S01", "08001",
    "08002", "08003", "08004", "08007", "08S01", "21000", "21S01", "21S02", "22001", "22002", "22003",
    "22007", "22008", "22012", "22015", "22018", "22019", "22025", "22026", "23000", "24000", "25000",
    "25S01", "25S02", "25S03", "28000", "34000", "3C000", "3D000", "3F000", "40001", "40002", "40003",
    "42000", "42S01", "42S02", "42S11", "42S12", "42S21", "42S22", "44000", "HY000", "HY001", "HY003",
    "HY004", "HY007", "HY008", "HY009", "HY010", "HY011", "HY012", "HY013", "HY014", "HY015", "HY016",
    "HY017", "HY018", "HY019", "HY020", "HY021", "HY024", "HY090", "HY091", "HY092", "HY095", "HY096",
    "HY097", "HY098", "HY099", "HY100", "HY101", "HY103", "HY104", "HY105", "HY106", "HY107", "HY109",
    "HY110", "HY111", "HYC00", "HYT00", "HYT01", "IM007", "IM008", "IM009"};

// Aborts the process instead of throwing, so callers can index the table as soon as it returns.
void CheckDiagState(DiagState in_diagState)
{
    // Compared unsigned, so DIAG_INVALID fails too.
    const std::uint32_t value = static_cast<std::uint32_t>(in_diagState);
    if (!(((FIRST_WARNING <= value) && (LAST_WARNING >= value)) ||
          ((FIRST_ERROR <= value) && (LAST_ERROR >= value))))
    {
        orlek_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s",
                    "((FIRST_WARNING <= in_diagState) && (LAST_WARNING >= in_diagState)) || "
                    "((FIRST_ERROR <= in_diagState) && (LAST_ERROR >= in_diagState))");
    }
}
}  // namespace

SQLState::SQLState()
{
    Clear();
}

SQLState::SQLState(DiagState in_diagState)
{
    CheckDiagState(in_diagState);
    Clear();
    // Five bytes are the code without its terminator; Clear has already zeroed whatever follows
    // them in m_state.
    std::memcpy(m_state, g_stateLookupTable[in_diagState], 5);
}

SQLState::SQLState(const char* in_state)
{
    Clear();
    if (nullptr != in_state)
    {
        // A longer text is cut, so "HY0001" is stored as HY000, and a shorter one is padded with
        // zeros up to five bytes. The text is not checked against the table.
        std::strncpy(m_state, in_state, 5);
    }
}

void SQLState::Clear()
{
    std::memset(m_state, 0, sizeof(m_state));
}

bool SQLState::IsSet() const
{
    for (char c : m_state)
    {
        if ('\0' != c)
        {
            return true;
        }
    }
    return false;
}

bool SQLState::operator==(const SQLState& in_other) const
{
    return 0 == std::memcmp(m_state, in_other.m_state, sizeof(m_state));
}

// The pointer refers to the static table: it stays valid for the life of the program and must not
// be freed.
const char* SQLState::GetStateText(DiagState in_diagState)
{
    CheckDiagState(in_diagState);
    return g_stateLookupTable[in_diagState];
}

}  // namespace Support
}  // namespace Orlek

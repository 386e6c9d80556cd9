#pragma once

#include "Support/DiagState.h"

namespace Orlek
{
namespace Support
{

// A five-character SQLSTATE in eight bytes, NUL padded; all zero when unset.
class SQLState
{
public:
    SQLState();

    // The SQLSTATE of a diagnostic state; a state outside the table aborts.
    explicit SQLState(DiagState in_diagState);

    // A literal SQLSTATE; at most five characters are taken.
    explicit SQLState(const char* in_state);

    const char* c_str() const { return m_state; }

    void Clear();

    bool IsSet() const;

    bool operator==(const SQLState& in_other) const;
    bool operator!=(const SQLState& in_other) const { return !(*this == in_other); }

    // The SQLSTATE table row of a state (five characters and a NUL).
    static const char* GetStateText(DiagState in_diagState);

private:
    char m_state[8];
};

}  // namespace Support
}  // namespace Orlek

// A teardown's mark on one statement handle, placed and settled as a teardown places and settles its own.
#pragma once

#include "ODBC/Driver/HandleSlots.h"

namespace HandleMarkSupport
{

// False, with nothing left marked, when a long call holds the object or another teardown runs.
inline bool MarkStatement(void* in_handle, Orlek::ODBC::HandleSlots::Mark& out_mark)
{
    using Orlek::ODBC::HandleSlots;
    if (!HandleSlots::PlaceMark(HandleSlots::Find(in_handle), Orlek::ODBC::HandleType::STATEMENT, out_mark))
    {
        return false;
    }
    if (HandleSlots::SettleMarks(&out_mark, 1))
    {
        return true;
    }
    HandleSlots::CancelClose(out_mark);
    return false;
}

}  // namespace HandleMarkSupport

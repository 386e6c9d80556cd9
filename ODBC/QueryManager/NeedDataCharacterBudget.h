// The characters a text value sent in pieces may still put into a wide column.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/IWStreamConverter.h"

#include <cstdint>

namespace Orlek
{
namespace ODBC
{

// A wide column's size counts characters, so the pieces are counted in code
// points, whatever number of bytes or code units each takes in the pieces'
// own encoding or in the column's.
class NeedDataCharacterBudget
{
public:
    NeedDataCharacterBudget(Support::EncodingType in_pieceEncoding, std::uint64_t in_characters);

    NeedDataCharacterBudget(const NeedDataCharacterBudget&) = delete;
    NeedDataCharacterBudget& operator=(const NeedDataCharacterBudget&) = delete;

    // Counts the piece (its length in bytes, or SQL_NTS) against what is
    // left; false as soon as it goes beyond. A character cut between two
    // pieces counts with the piece that completes it.
    bool Take(const void* in_piece, std::int64_t in_length);

private:
    // Each code point fills one UTF-32 unit, so a full unit is one character
    // and a piece used up leaves no character half counted.
    Support::AutoPtr<Support::IWStreamConverter> m_counter;
    std::uint32_t m_unit;
    std::uint64_t m_left;
};

}  // namespace ODBC
}  // namespace Orlek

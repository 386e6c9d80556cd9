// Counting the characters of text pieces sent at execution into a wide column.
#include "ODBC/QueryManager/NeedDataCharacterBudget.h"

#include "Support/IWStreamConverterFactory.h"
#include "Support/Platform.h"

namespace Orlek
{
namespace ODBC
{

// Counts characters by converting each piece to UTF-32 into a target of a single unit, so each
// successful Convert is one code point taken from the budget.
NeedDataCharacterBudget::NeedDataCharacterBudget(Support::EncodingType in_pieceEncoding,
                                                 std::uint64_t in_characters)
    : m_counter(Support::Platform::s_platform->GetWStreamConverterFactory()->MakeNewWStreamConverter(
          in_pieceEncoding, Support::ENC_UTF32_LE, false)),
      m_unit(0),
      m_left(in_characters)
{
    m_counter->SetTarget(&m_unit, sizeof(m_unit));
}

bool NeedDataCharacterBudget::Take(const void* in_piece, std::int64_t in_length)
{
    m_counter->SetSource(in_piece, in_length);
    while (-1 != m_counter->Convert(false))
    {
        // Tested before the decrement, so an exact fit passes and the unsigned count cannot wrap.
        // With 3 left, "abcd" brings it to 0 and fails on the fourth character.
        if (0 == m_left)
        {
            return false;
        }
        --m_left;
        m_counter->SetTarget(&m_unit, sizeof(m_unit));
    }
    return true;
}

}  // namespace ODBC
}  // namespace Orlek

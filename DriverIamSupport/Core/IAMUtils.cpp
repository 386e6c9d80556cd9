// Small operations every credentials provider shares: lists, booleans, the CA file and the connection error.
#include "DriverIamSupport/Core/IAMUtils.h"

#include "DriverSupport/Core/DSProductHelper.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

namespace Orlek
{
namespace DriverIamSupport
{

using Support::orlek_wstring;

// Gives the providers one reading of settings and one way to fail. Text is converted between the
// driver's wide strings and UTF-8 here, and the narrow overloads hand over to the wide ones, so
// both kinds of input follow the same rules. The functions are static and share no state; the two
// that raise do not return, so callers need no code after them.
std::vector<std::string> IAMUtils::TokenizeSetting(const orlek_wstring& in_text, const orlek_wstring& in_delimiter)
{
    std::vector<std::string> pieces;
    if (in_text.IsNull() || in_text.IsEmpty())
    {
        pieces.push_back(std::string());
        return pieces;
    }
    std::int32_t position = 0;
    // Tokenize moves the position past each piece and sets it to -1 with the last one, which is
    // still added before the loop ends.
    while (-1 != position)
    {
        orlek_wstring piece = in_text.Tokenize(position, in_delimiter);
        pieces.push_back(piece.Trim().GetAsAnsiString(Support::ENC_UTF8));
    }
    return pieces;
}

bool IAMUtils::ConvertWStringToBool(const orlek_wstring& in_text)
{
    // Trim and ToLower change the string in place, so they work on a copy of the caller's text.
    orlek_wstring text = in_text;
    text.Trim().ToLower(orlek_wstring::LOCALE_US);
    return (text == orlek_wstring(L"true")) || (text == orlek_wstring(L"1"));
}

bool IAMUtils::ConvertStringToBool(const std::string& in_text)
{
    return ConvertWStringToBool(
        orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), Support::ENC_UTF8));
}

orlek_wstring IAMUtils::GetDefaultCaFile()
{
    return DriverSupport::DSProductHelper::GetDirectoryPath() + orlek_wstring(L"cacerts.pem");
}

void IAMUtils::ThrowConnectionExceptionWithInfo(const orlek_wstring& in_text, const std::string& in_messageKey)
{
    ORLEK_THROW(Support::ErrorException(Support::SQLState("08S01"), IAM_COMPONENT_ID, orlek_wstring(in_messageKey),
                                        {in_text}, -1, -1));
}

void IAMUtils::ThrowConnectionError(const std::string& in_text)
{
    ThrowConnectionExceptionWithInfo(
        orlek_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size()), Support::ENC_UTF8),
        MSG_KEY("IAMConnectionError"));
}

}  // namespace DriverIamSupport
}  // namespace Orlek

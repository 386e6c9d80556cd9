// Small operations every credentials provider shares: lists, booleans, the CA file and the connection error.
#pragma once

#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Orlek
{
namespace DriverIamSupport
{

// "IAMConnectionError" lives in "DSIamMessages".
const std::int32_t IAM_COMPONENT_ID = 860;

class IAMUtils
{
public:
    // The pieces between delimiters (an escaped delimiter does not split), each
    // trimmed, as UTF-8; an empty text gives one empty piece.
    static std::vector<std::string> TokenizeSetting(const Support::orlek_wstring& in_text,
                                                    const Support::orlek_wstring& in_delimiter);

    // True for "true" or "1" after trimming, in any case.
    static bool ConvertWStringToBool(const Support::orlek_wstring& in_text);
    static bool ConvertStringToBool(const std::string& in_text);

    // "cacerts.pem" in the driver's directory.
    static Support::orlek_wstring GetDefaultCaFile();

    // Raises SQLSTATE 08S01 of component 860 with the key and the text as its one parameter.
    [[noreturn]] static void ThrowConnectionExceptionWithInfo(const Support::orlek_wstring& in_text,
                                                              const std::string& in_messageKey);

    // The same with the key "IAMConnectionError" and a UTF-8 text.
    [[noreturn]] static void ThrowConnectionError(const std::string& in_text);
};

}  // namespace DriverIamSupport
}  // namespace Orlek

// A conversion listener that records every result posted to it, for rule and parser tests.
#pragma once

#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Support
{
namespace Fake
{

// The SQLSTATE a result stands for, "" for none: the states the rules post.
inline std::string StateOf(const ConversionResult* in_result)
{
    if (nullptr == in_result)
    {
        return "";
    }
    switch (in_result->GetConversionState())
    {
        case CONV_STRING_TRUNCATION:
            return "01004";
        case CONV_FRACTIONAL_TRUNCATION:
            return "01S07";
        case CONV_STRING_TRUNCATION_ERR:
            return "22001";
        case CONV_NUMERIC_OUT_OF_RANGE:
            return "22003";
        case CONV_DATETIME_FIELD_OVERFLOW:
            return "22008";
        case CONV_INVALID_MULTI_FIELD_INTERVAL_CONVERSION:
            return "07006";
        case CONV_INTERVAL_FIELD_OVERFLOW:
            return "22015";
        case CONV_INVALID_CHAR_VAL_FOR_CAST:
            return "22018";
        default:
            return "state " + std::to_string(static_cast<int>(in_result->GetConversionState()));
    }
}

struct PostedResult
{
    std::string state;
    TypeConversionOverflowSpecifier overflow;
    TypeConversionFractionalTruncationSpecifier fraction;
    std::string key;
};

class RecordingConversionListener : public IConversionListener
{
public:
    void Post(const ConversionResult& in_result) override
    {
        m_posted.push_back(PostedResult{StateOf(&in_result), in_result.GetOverflowSpecifier(),
                                        in_result.GetFractionalTruncationSpecifier(),
                                        in_result.GetMessageKey().GetAsAnsiString(ENC_UTF8)});
    }

    // The state of the last post, as a converter would return it.
    std::string LastState() const { return m_posted.empty() ? "" : m_posted.back().state; }

    std::vector<PostedResult> m_posted;
};

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek

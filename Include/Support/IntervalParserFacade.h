#pragma once

#include "Support/AutoPtr.h"
#include "Support/IntervalData.h"

namespace Orlek
{
namespace Support
{

class IntervalParser;

// What the conversions hold: one parser, made per conversion and never shared.
class IntervalParserFacade
{
public:
    IntervalParserFacade();
    ~IntervalParserFacade();

    IntervalParserFacade(const IntervalParserFacade&) = delete;
    IntervalParserFacade& operator=(const IntervalParserFacade&) = delete;

    bool Parse(const char* in_text, IntervalData& out_intervalData);

private:
    AutoPtr<IntervalParser> m_intervalParser;
};

}  // namespace Support
}  // namespace Orlek

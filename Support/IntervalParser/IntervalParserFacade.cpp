/*
 * Forwards interval parsing to an IntervalParser that the facade creates at construction and keeps
 * for its lifetime, asserting that it exists before each call.
 */
#include "Support/IntervalParserFacade.h"

#include "Support/IntervalParser.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace Support
{

IntervalParserFacade::IntervalParserFacade() : m_intervalParser(new IntervalParser()) {}

IntervalParserFacade::~IntervalParserFacade() {}

bool IntervalParserFacade::Parse(const char* in_text, IntervalData& out_intervalData)
{
    ORLEK_ASSERT(!m_intervalParser.IsNull());
    return m_intervalParser->Parse(in_text, out_intervalData);
}

}  // namespace Support
}  // namespace Orlek

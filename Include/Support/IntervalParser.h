#pragma once

#include "Support/IntervalData.h"
#include "Support/orlek_wstring.h"

#include <vector>

namespace Orlek
{
namespace Support
{

class IntervalLexer;

// Recognises one SQL interval literal, plain (INTERVAL '1-2' YEAR TO MONTH) or in
// the ODBC escape form ({INTERVAL -'5' DAY}), and reports it in an IntervalData.
// A parser keeps its scanner for its whole life and parses texts one after another.
class IntervalParser
{
public:
    IntervalParser();
    ~IntervalParser();

    IntervalParser(const IntervalParser&) = delete;
    IntervalParser& operator=(const IntervalParser&) = delete;

    // Returns false on a syntax error; true otherwise, also when the text holds no
    // literal (kind INTERVAL_NONE). The record is reset first.
    bool Parse(const char* in_text, IntervalData& out_intervalData);

    // The record being filled; only valid during and after a parse.
    IntervalData& GetIntervalData();

    IntervalLexer* GetScanner();

    // Messages of the last parse: "SUCCESS", "syntax error" or "memory exhausted".
    const std::vector<orlek_wstring>& GetErrorMessages() const;

private:
    bool RunGrammar();

    IntervalData* m_intervalData;
    IntervalLexer* m_scanner;
    std::vector<orlek_wstring> m_errorMessages;
};

}  // namespace Support
}  // namespace Orlek

// What the character-row bulk tests share: text columns, one-call conversion and the posts as "row state".
#pragma once

#include "BulkTestSupport.h"

#include <string>
#include <vector>

namespace BulkTest
{

// Rows of text; a value's length is its byte count.
inline FakeBulkColumn TextColumn(const std::vector<std::string>& in_values)
{
    FakeBulkColumn column;
    for (const std::string& value : in_values)
    {
        column.AddBytes(value.data(), value.size(), static_cast<std::int64_t>(value.size()));
    }
    return column;
}

// "row state" for each post, in order.
inline std::vector<std::string> PostedStates(const RecordingBulkConversionListener& in_listener)
{
    std::vector<std::string> states;
    for (const auto& posted : in_listener.m_posted)
    {
        states.push_back(std::to_string(posted.row) + " " + posted.result.state);
    }
    return states;
}

inline ProcessEncodings Encodings(EncodingType in_application, EncodingType in_driverManager,
                                  EncodingType in_databaseChar, EncodingType in_databaseWChar)
{
    ProcessEncodings encodings;
    encodings.application = in_application;
    encodings.driverManager = in_driverManager;
    encodings.databaseChar = in_databaseChar;
    encodings.databaseWChar = in_databaseWChar;
    return encodings;
}

}  // namespace BulkTest

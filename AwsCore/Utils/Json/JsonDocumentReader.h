// Reads JSON text into a RapidJSON document, each number from its own text.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace Aws
{
namespace Utils
{
namespace Json
{
// Parses in_text into io_document and returns "" or, when the text is not
// JSON, the error message. Integers that fit 64 bits stay exact integers;
// every other number is the correctly rounded double of its text ("-0" and
// zeros with any exponent included). A number beyond the range of a double
// is an error, as it cannot be written back.
std::string ReadDocument(const std::string& in_text, rapidjson::Document& io_document);

// The rule ReadDocument reads numbers by, for readers of JSON text that do not build a document:
// whether it takes the number of this text (which has the JSON grammar). Only a number beyond the
// range of a double is refused.
bool IsNumberInRange(const char* in_text, std::size_t in_length);

// RapidJSON's reader refuses some numbers that ReadDocument takes (kParseErrorNumberTooBig) before a
// handler sees them: the text with each such number written so that the reader takes it, the same
// double; in_text itself when it has none.
std::string WithNumbersAsShortestDoubles(const std::string& in_text);
}  // namespace Json
}  // namespace Utils
}  // namespace Aws

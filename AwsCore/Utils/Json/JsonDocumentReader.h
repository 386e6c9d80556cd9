// Reads JSON text into a RapidJSON document, each number from its own text.
#pragma once

#include <rapidjson/document.h>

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
}  // namespace Json
}  // namespace Utils
}  // namespace Aws

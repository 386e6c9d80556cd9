// Pieces shared by the readers of the service's JSON in place: result stream row lines and result pages.
#pragma once

#include "Divero/DataEngine/AOCell.h"

#include <cstddef>
#include <vector>

namespace Orlek
{
namespace Divero
{
// Where the JSON of a text begins: after the bytes of a UTF-8 byte order mark,
// each skipped on its own as the JSON reader of every other answer skips them.
std::size_t JsonStart(const char* in_text, std::size_t in_length);

// Whether a name read from the JSON is exactly in_name.
bool IsName(const char* in_text, std::size_t in_length, const char* in_name, std::size_t in_nameLength);

// One row in the form the service writes every row in: {"data":[{"varCharValue":"..."},{},...]}, or the
// same with "Data" and "VarCharValue", without blanks or escapes. Appends its values, which point into
// the text and are carried by their length, and answers where the row ends; nullptr for any other text,
// with io_values as it was, so that an event reader decides what that text means. Nothing is written
// into the text: it may be a block another thread wrote.
const char* ReadPlainRow(const char* in_text, const char* in_end, std::vector<AOCell>& io_values);
}  // namespace Divero
}  // namespace Orlek

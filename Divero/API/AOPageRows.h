// The rows of a result page read in place by RapidJSON's event reader, without a tree of the page.
#pragma once

#include "Divero/DataEngine/AOCell.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{
// The text of one page as the event reader reads it, kept from page to page so that its memory is
// reused.
struct AOPageText
{
    // A copy of the page, read in place, when the plain scan cannot read its rows.
    std::string m_text;
    // The page without the rows the plain scan read, for the event reader to check.
    std::string m_rest;
};

// Reads the rows of a GetQueryResults answer as the model's reader finds them: the first "ResultSet"
// member of the top object, its first "Rows" member, and of every row the first "data" member, or when
// that is missing or null the first "Data" member; of every datum the first "varCharValue" member, or when
// that is missing or null the first "VarCharValue" member: its text, empty text for a value that is not a
// string, NULL for none. out_values gets the values of all rows one after another, out_rowStarts where each
// row's values begin and one more entry after the last row. The values point into in_page when the page
// holds its rows in the plain form the service writes, else into io_text: they stay valid while neither
// changes.
//
// False, with no rows, when the page is left to the model's reader: a page that is not JSON, nests deeper
// than the model reads, holds a number that is not a short plain one, or ends at a NUL byte before its last
// byte.
bool ReadPageRows(const std::string& in_page, AOPageText& io_text, std::vector<AOCell>& out_values,
                  std::vector<std::size_t>& out_rowStarts);
}  // namespace Divero
}  // namespace Orlek

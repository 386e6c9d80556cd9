// DESCRIBE output read into columns: the form of its pages, the cutting of a tab-form line, and the catalog
// record of a column made from its Divero type.
#pragma once

#include "Divero/API/AOMetadataRecords.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

#include <cstdint>
#include <string>

namespace Orlek
{
namespace Divero
{
struct DiveroSettings;

// Whether the page carries each line in one value, tab-separated: its rows have other values than its
// result describes columns. A page without rows says nothing about its rows: fewer than three described
// columns decide.
bool IsDescribeTabForm(const Aws::Divero::Model::ResultSet& in_resultSet);

// A tab-form line cut at tabs not preceded by a backslash: the name and type trimmed, the rest after the
// second tab as the comment. False for a line with fewer than two tabs.
bool ReadDescribeLine(const std::string& in_line, ColumnMetadata& out_column);

// The record of a column of in_typeName: SQL type, sizes and reported type name derived from the type and the
// settings; in_ordinal is the position from 1.
AOColumnMetadata* MakeColumnMetadata(const std::string& in_catalog, const std::string& in_schema,
                                     const std::string& in_table, const std::string& in_column,
                                     const std::string& in_comment, std::int32_t in_ordinal,
                                     const std::string& in_typeName, const DiveroSettings& in_settings);
}  // namespace Divero
}  // namespace Orlek

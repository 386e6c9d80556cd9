// The records of the wrapper's metadata requests: catalogs, schemas, tables, columns and parsed DESCRIBE
// lines.
#pragma once

#include "Support/orlek_wstring.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Orlek
{
namespace Divero
{
// Narrow texts are UTF-8. The id is empty unless the catalog came from the catalog API.
struct AOCatalog
{
    std::string m_name;
    std::string m_id;
};

struct AOSchemaMetadata
{
    AOSchemaMetadata(std::string in_catalogName, std::string in_catalogId, std::string in_schemaName)
        : m_catalogName(std::move(in_catalogName)),
          m_catalogId(std::move(in_catalogId)),
          m_schemaName(std::move(in_schemaName))
    {
    }

    std::string m_catalogName;
    std::string m_catalogId;
    std::string m_schemaName;
};

struct AOTableMetadata
{
    AOTableMetadata(std::string in_catalogName, std::string in_schemaName, std::string in_tableName,
                    std::string in_tableType, std::string in_remarks)
        : m_catalogName(std::move(in_catalogName)),
          m_schemaName(std::move(in_schemaName)),
          m_tableName(std::move(in_tableName)),
          m_tableType(std::move(in_tableType)),
          m_remarks(std::move(in_remarks))
    {
    }

    std::string m_catalogName;
    std::string m_schemaName;
    std::string m_tableName;
    std::string m_tableType;
    std::string m_remarks;
};

// One column as SQLColumns reports it, its SQL type and sizes already derived from the Divero type.
struct AOColumnMetadata
{
    Support::orlek_wstring m_catalogName;
    Support::orlek_wstring m_schemaName;
    Support::orlek_wstring m_tableName;
    Support::orlek_wstring m_columnName;
    std::int16_t m_sqlType;
    Support::orlek_wstring m_typeName;
    Support::orlek_wstring m_remarks;
    // From 1, in the order of the table's columns.
    std::int32_t m_ordinalPosition;
    // 38 and 0 unless the type is a decimal with both numbers.
    std::int16_t m_decimalPrecision;
    std::int16_t m_decimalScale;
    // The character length: of a character type, "string" or a complex type; -1 for any other.
    std::int32_t m_columnSize;
    std::int32_t m_binaryColumnLength;
};

// One parsed line of DESCRIBE output.
struct ColumnMetadata
{
    std::string m_name;
    std::string m_typeName;
    std::string m_comment;
};
}  // namespace Divero
}  // namespace Orlek

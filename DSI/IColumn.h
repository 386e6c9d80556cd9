/*
 * Describes the columns of a row set to code that must not depend on how a data source stores
 * them. A reader asks IColumns for the count, fetches an IColumn by number and queries it for
 * names, type and behaviour. Both classes are pure interfaces without state, so whatever they
 * report comes from the implementing class.
 */
#pragma once

#include "DSI/DSITypes.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class IHasher;
class ILogger;
class SqlTypeMetadata;
}  // namespace Support

namespace DSI
{

// Used below only through pointers, so a declaration is enough; code that calls into these types
// needs their full headers.
class DSIColumnMetadata;
class ICollation;

// Column vocabulary completed by the column metadata code.
enum DSISearchable : std::int32_t;
// The fixed underlying type makes the enum usable by value before its enumerators are known. The
// full definition must repeat std::int32_t, or it will not compile.
enum DSIUpdatable : std::int32_t;
enum DSICollatingCoercibility : std::int32_t;

// The description of one result column.
class IColumn
{
public:
    virtual ~IColumn() {}

    virtual std::uint64_t GetColumnSize() const = 0;
    virtual DSISearchable GetSearchable() const = 0;
    virtual void GetLabel(Support::orlek_wstring& out_label) const = 0;
    virtual void GetName(Support::orlek_wstring& out_name) const = 0;
    virtual void GetTableName(Support::orlek_wstring& out_tableName) const = 0;
    virtual void GetCatalogName(Support::orlek_wstring& out_catalogName) const = 0;
    virtual void GetSchemaName(Support::orlek_wstring& out_schemaName) const = 0;
    virtual Support::SqlTypeMetadata* GetMetadata() const = 0;
    virtual DSIColumnMetadata* GetColumnMetadata() const = 0;
    virtual DSIUpdatable GetUpdatable() const = 0;
    virtual void LogColumn(Support::ILogger* in_log) const = 0;
    virtual bool IsAutoUnique() const = 0;
    virtual bool IsCaseSensitive() const = 0;
    virtual DSINullable IsNullable() const = 0;
    virtual bool IsUnnamed() const = 0;
    virtual bool IsSortable() const = 0;
    virtual DSICollatingCoercibility GetCollatingCoercibility() const = 0;
    virtual ICollation* GetCollation() const = 0;
    // The caller owns the hasher.
    virtual Support::IHasher* CreateHasher(std::uint32_t in_seed) const = 0;
};

// A row set's columns; owns them and lends them out.
class IColumns
{
public:
    virtual ~IColumns() {}

    virtual IColumn* GetColumn(std::uint16_t in_column) = 0;
    // The 16-bit type caps a row set at 65535 columns.
    virtual std::uint16_t GetColumnCount() = 0;
    virtual void LogColumns(Support::ILogger* in_log) = 0;
};

}  // namespace DSI
}  // namespace Orlek

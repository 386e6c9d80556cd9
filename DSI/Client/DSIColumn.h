#pragma once

#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/IColumn.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// A column made of its SQL type description and its descriptive attributes.
class DSIColumn : public IColumn
{
public:
    // Takes ownership of both. A metadata without a collation is refused
    // with SI_ERR_INVALID_ARG (and both are deleted).
    DSIColumn(Support::SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata);

    ~DSIColumn() override;

    // The character or binary size for those types, else what the type implies.
    std::uint64_t GetColumnSize() const override;
    DSISearchable GetSearchable() const override;
    void GetLabel(Support::orlek_wstring& out_label) const override;
    void GetName(Support::orlek_wstring& out_name) const override;
    void GetTableName(Support::orlek_wstring& out_tableName) const override;
    void GetCatalogName(Support::orlek_wstring& out_catalogName) const override;
    void GetSchemaName(Support::orlek_wstring& out_schemaName) const override;
    Support::SqlTypeMetadata* GetMetadata() const override;
    DSIColumnMetadata* GetColumnMetadata() const override;
    DSIUpdatable GetUpdatable() const override;
    void LogColumn(Support::ILogger* in_log) const override;
    bool IsAutoUnique() const override;
    bool IsCaseSensitive() const override;
    DSINullable IsNullable() const override;
    bool IsUnnamed() const override;
    bool IsSortable() const override;
    DSICollatingCoercibility GetCollatingCoercibility() const override;

    // Lent: the column metadata keeps its reference.
    ICollation* GetCollation() const override;

    // The hasher of the column's type; none for a user data type.
    Support::IHasher* CreateHasher(std::uint32_t in_seed) const override;

protected:
    Support::SqlTypeMetadata* m_metadata;
    DSIColumnMetadata* m_dsiColumnMetadata;

private:
    DSIColumn(const DSIColumn&) = delete;
    DSIColumn& operator=(const DSIColumn&) = delete;
};

// The column class of a data source's result set.
class DSIResultSetColumn : public DSIColumn
{
public:
    DSIResultSetColumn(Support::SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata);

    ~DSIResultSetColumn() override;
};

// A column that a metadata source adds beyond the standard catalog columns;
// its values are asked for by its tag.
class DSICustomMetadataColumn : public DSIColumn
{
public:
    DSICustomMetadataColumn(Support::SqlTypeMetadata* in_metadata, DSIColumnMetadata* in_columnMetadata,
                            std::uint16_t in_customMetadataColumnTag);

    ~DSICustomMetadataColumn() override;

    std::uint16_t GetCustomMetadataColumnTag() const { return m_customMetadataColumnTag; }

private:
    std::uint16_t m_customMetadataColumnTag;
};

}  // namespace DSI
}  // namespace Orlek

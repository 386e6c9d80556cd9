#pragma once

#include "DSI/Client/ICollation.h"
#include "DSI/IColumn.h"
#include "Support/SharedPtr.h"
#include "Support/orlek_wstring.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

// The values of the ODBC SQL_DESC_SEARCHABLE field.
enum DSISearchable : std::int32_t
{
    DSI_PRED_NONE = 0,
    // Only with LIKE.
    DSI_PRED_CHAR = 1,
    // With every predicate except LIKE.
    DSI_PRED_BASIC = 2,
    DSI_SEARCHABLE = 3
};

// The values of the ODBC SQL_DESC_UPDATABLE field.
enum DSIUpdatable : std::int32_t
{
    DSI_READ_ONLY = 0,
    DSI_WRITE = 1,
    DSI_READ_WRITE_UNKNOWN = 2
};

enum DSICollatingCoercibility : std::int32_t
{
    DSI_COERCIBILITY_EXPLICIT = 0,
    DSI_COERCIBILITY_IMPLICIT = 1,
    DSI_COERCIBILITY_COERCIBLE = 2,
    DSI_COERCIBILITY_NO_COLLATION = 3
};

// Metadata kinds up to this value are the only ones equality accepts.
const std::int32_t ORLEK_RESERVED_TYPE_UPPER = 1024;

// The descriptive attributes of one column. The creator fills the public
// fields after construction and hands the object to a DSIColumn.
class DSIColumnMetadata
{
public:
    // An empty collation means the process default collation.
    explicit DSIColumnMetadata(
        const Support::SharedPtr<ICollation>& in_collation = Support::SharedPtr<ICollation>());

    DSIColumnMetadata(const DSIColumnMetadata& in_other);

    virtual ~DSIColumnMetadata();

    // The binary collation that every column without its own shares.
    static Support::SharedPtr<ICollation> GetDefaultCollation();

    // A copy owned by the caller, sharing the collation.
    virtual DSIColumnMetadata* Clone() const;

    virtual bool operator==(const DSIColumnMetadata& in_other) const;

    // 0 for this class.
    virtual std::int32_t GetType() const;

    Support::SharedPtr<ICollation> m_collation;
    // Null, not empty, until set.
    Support::orlek_wstring m_label;
    Support::orlek_wstring m_name;
    Support::orlek_wstring m_tableName;
    Support::orlek_wstring m_schemaName;
    Support::orlek_wstring m_catalogName;
    DSINullable m_nullable;
    DSISearchable m_searchable;
    DSIUpdatable m_updatable;
    DSICollatingCoercibility m_collatingCoercibility;
    // The column size of a character or binary column.
    std::uint32_t m_charOrBinarySize;
    bool m_autoUnique;
    bool m_caseSensitive;
    bool m_unnamed;
    bool m_sortable;

private:
    DSIColumnMetadata& operator=(const DSIColumnMetadata&) = delete;
};

}  // namespace DSI
}  // namespace Orlek

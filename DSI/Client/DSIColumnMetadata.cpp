/*
 * Stores the attributes of a column, with defaults for a column nobody has described yet, and
 * supplies the one binary collation shared by columns that were given none. Copies made by Clone
 * share the collation object but have their own strings and flags. Equality compares the kind
 * first, then the collations by their own notion of equality, then the remaining fields. A new
 * field has to be added to both constructors and to the comparison.
 */
#include "DSI/Client/DSIColumnMetadata.h"

#include "DSI/Client/DSIBinaryCollation.h"
#include "Support/CriticalSection.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

namespace
{

// Keeps the shared collation together with the lock that guards handing it out.
struct DefaultCollation
{
    DefaultCollation() : m_collation(new DSIBinaryCollation()) {}

    Support::CriticalSection m_lock{Support::LockRank::COLUMN_METADATA};
    Support::SharedPtr<ICollation> m_collation;
};

DefaultCollation& GetDefaultCollationHolder()
{
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads arrive at once.
    static DefaultCollation s_holder;
    return s_holder;
}

}  // namespace

// The label is default-constructed while the names start as empty strings, so a label that was
// never set can be told from an empty one.
DSIColumnMetadata::DSIColumnMetadata(const Support::SharedPtr<ICollation>& in_collation)
    : m_collation(in_collation.IsNull() ? GetDefaultCollation() : in_collation),
      m_label(),
      m_name(""),
      m_tableName(""),
      m_schemaName(""),
      m_catalogName(""),
      m_nullable(DSI_NULLABLE_UNKNOWN),
      m_searchable(DSI_SEARCHABLE),
      m_updatable(DSI_READ_ONLY),
      m_collatingCoercibility(DSI_COERCIBILITY_COERCIBLE),
      m_charOrBinarySize(0),
      m_autoUnique(false),
      m_caseSensitive(false),
      m_unnamed(true),
      m_sortable(true)
{
}

DSIColumnMetadata::DSIColumnMetadata(const DSIColumnMetadata& in_other)
    : m_collation(in_other.m_collation),
      m_label(in_other.m_label),
      m_name(in_other.m_name),
      m_tableName(in_other.m_tableName),
      m_schemaName(in_other.m_schemaName),
      m_catalogName(in_other.m_catalogName),
      m_nullable(in_other.m_nullable),
      m_searchable(in_other.m_searchable),
      m_updatable(in_other.m_updatable),
      m_collatingCoercibility(in_other.m_collatingCoercibility),
      m_charOrBinarySize(in_other.m_charOrBinarySize),
      m_autoUnique(in_other.m_autoUnique),
      m_caseSensitive(in_other.m_caseSensitive),
      m_unnamed(in_other.m_unnamed),
      m_sortable(in_other.m_sortable)
{
}

DSIColumnMetadata::~DSIColumnMetadata() {}

Support::SharedPtr<ICollation> DSIColumnMetadata::GetDefaultCollation()
{
    // The returned pointer is copied before the lock is released, since locals are destroyed after
    // the return value is built.
    DefaultCollation& holder = GetDefaultCollationHolder();
    Support::CriticalSectionLock lock(holder.m_lock);
    return holder.m_collation;
}

DSIColumnMetadata* DSIColumnMetadata::Clone() const
{
    // This creates the base class whatever the dynamic type is, so a derived class has to override
    // it to keep its own fields.
    return new DSIColumnMetadata(*this);
}

std::int32_t DSIColumnMetadata::GetType() const
{
    return 0;
}

bool DSIColumnMetadata::operator==(const DSIColumnMetadata& in_metadata) const
{
    // Both kinds must lie between 0 and 1024 inclusive; a derived class that returns a kind
    // outside that range must not be compared here.
    ORLEK_ASSERT(GetType() >= 0 && GetType() <= ORLEK_RESERVED_TYPE_UPPER && in_metadata.GetType() >= 0 &&
                 in_metadata.GetType() <= ORLEK_RESERVED_TYPE_UPPER);
    if (GetType() != in_metadata.GetType())
    {
        return false;
    }
    // IsEqual needs an object on both sides. With at least one null, the raw pointers match only
    // if both are null, so null against a real collation is unequal.
    if (m_collation.IsNull() || in_metadata.m_collation.IsNull())
    {
        if (m_collation.Get() != in_metadata.m_collation.Get())
        {
            return false;
        }
    }
    else if (!m_collation->IsEqual(*in_metadata.m_collation))
    {
        return false;
    }
    return (m_label == in_metadata.m_label) && (m_name == in_metadata.m_name) &&
           (m_tableName == in_metadata.m_tableName) && (m_schemaName == in_metadata.m_schemaName) &&
           (m_catalogName == in_metadata.m_catalogName) && (m_nullable == in_metadata.m_nullable) &&
           (m_searchable == in_metadata.m_searchable) && (m_updatable == in_metadata.m_updatable) &&
           (m_collatingCoercibility == in_metadata.m_collatingCoercibility) &&
           (m_charOrBinarySize == in_metadata.m_charOrBinarySize) &&
           (m_autoUnique == in_metadata.m_autoUnique) && (m_caseSensitive == in_metadata.m_caseSensitive) &&
           (m_unnamed == in_metadata.m_unnamed) && (m_sortable == in_metadata.m_sortable);
}

}  // namespace DSI
}  // namespace Orlek

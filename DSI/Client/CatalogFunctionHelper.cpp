// DSIDataEngine::CatalogFunctionHelper: the column sizes of the catalog output columns.
#include "DSI/Client/CatalogColumnDefinitions.h"
#include "DSI/Client/CatalogFailures.h"
#include "DSI/Client/DSIDataEngine.h"
#include "DSI/DSIConnPropertyKey.h"
#include "DSI/IConnection.h"
#include "Support/AttributeData.h"
#include "Support/OrlekAbort.h"

namespace Orlek
{
namespace DSI
{

namespace
{
// What a connection reports when it knows no limit for a name's length.
const std::uint16_t UNLIMITED_NAME_LENGTH = 1024;
}  // namespace

DSIDataEngine::CatalogFunctionHelper::CatalogFunctionHelper(IConnection* in_connection)
    : m_connection(in_connection)
{
}

DSIDataEngine::CatalogFunctionHelper::~CatalogFunctionHelper() {}

// Finds the size from the tag's definition alone; the table id is unnamed and has no influence.
std::uint16_t DSIDataEngine::CatalogFunctionHelper::GetColumnSize(DSIOutputMetadataColumnTag in_tag,
                                                                  DSIMetadataTableID) const
{
    const CatalogColumnDefinition* definition = FindCatalogColumnDefinition(in_tag);
    if (nullptr == definition)
    {
        // Doesn't return, so the definition is non-null from here on.
        ThrowInvalidColumnTag(in_tag);
    }
    switch (definition->m_lengthSource)
    {
        case CATALOG_LENGTH_CONSTANT:
            // The cast keeps the low 16 bits, so a constant has to lie between 0 and 65535.
            return static_cast<std::uint16_t>(definition->m_length);
        case CATALOG_LENGTH_CONNECTION_PROPERTY:
        {
            // The constructor accepts a null connection, and only tags with this length source
            // need one.
            ORLEK_ASSERT(nullptr != m_connection);
            const Support::AttributeValue value =
                m_connection->GetProperty(static_cast<DSIConnPropertyKey>(definition->m_length));
            // A missing property and a reported 0 are treated alike: both give 1024, while a
            // reported 128 is returned as it is.
            const std::uint16_t length = (nullptr == value) ? 0 : value->GetUInt16Value();
            return (0 == length) ? UNLIMITED_NAME_LENGTH : length;
        }
        case CATALOG_LENGTH_NONE:
        default:
            // A column without a length source has size 0, as does a source value not listed here.
            return 0;
    }
}

}  // namespace DSI
}  // namespace Orlek

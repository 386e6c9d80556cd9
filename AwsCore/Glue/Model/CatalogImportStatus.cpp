/*
 * Fills a catalog's import status from its JSON object, with the import time read as a number and
 * converted to a DateTime.
 */
#include "AwsCore/Glue/Model/CatalogImportStatus.h"

#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
CatalogImportStatus::CatalogImportStatus(const Utils::Json::JsonView& in_json)
    : m_importCompleted(in_json.GetBool("ImportCompleted")),
      m_importTime(in_json.GetDouble("ImportTime")),
      m_importedBy(in_json.GetString("ImportedBy"))
{
}
}  // namespace Model
}  // namespace Glue
}  // namespace Aws

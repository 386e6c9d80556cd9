// Whether a catalog's import into Glue has completed.
#pragma once

#include <string>

#include "AwsCore/Utils/DateTime.h"

namespace Aws
{
namespace Utils
{
namespace Json
{
// Declared only, as a reference is all this header needs; the source file includes the JSON
// serializer.
class JsonView;
}  // namespace Json
}  // namespace Utils

namespace Glue
{
namespace Model
{
// Holds values copied out of the answer, so it can be kept after the JSON is gone.
class CatalogImportStatus
{
public:
    CatalogImportStatus() = default;
    explicit CatalogImportStatus(const Utils::Json::JsonView& in_json);

    bool GetImportCompleted() const { return m_importCompleted; }
    void SetImportCompleted(bool in_completed) { m_importCompleted = in_completed; }

    const Utils::DateTime& GetImportTime() const { return m_importTime; }
    void SetImportTime(const Utils::DateTime& in_time) { m_importTime = in_time; }

    const std::string& GetImportedBy() const { return m_importedBy; }
    void SetImportedBy(const std::string& in_importedBy) { m_importedBy = in_importedBy; }

private:
    // Initialized here so that a default-made status reports the import as not completed.
    bool m_importCompleted = false;
    Utils::DateTime m_importTime;
    std::string m_importedBy;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws

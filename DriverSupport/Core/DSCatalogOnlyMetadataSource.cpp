// The catalog list's rows over the names a driver gathered.
#include "DriverSupport/Core/DSCatalogOnlyMetadataSource.h"

#include "DSI/DSITypeUtilities.h"

namespace Orlek
{
namespace DriverSupport
{
// Starts in front of the first row: while m_isStarted is false, GetMetadata gives nothing, even
// though index 0 may already name a catalog.
DSCatalogOnlyMetadataSource::DSCatalogOnlyMetadataSource(
    const DSI::DSIMetadataRestrictions& in_restrictions,
    const std::vector<Support::orlek_wstring>& in_catalogNames)
    : DSIMetadataSource(in_restrictions),
      m_catalogNames(in_catalogNames),
      m_currentIndex(0),
      m_isStarted(false)
{
}

DSCatalogOnlyMetadataSource::~DSCatalogOnlyMetadataSource() {}

void DSCatalogOnlyMetadataSource::CloseCursor()
{
    // Clearing the flag is enough, because the next Move sets the index back to 0.
    m_isStarted = false;
}

bool DSCatalogOnlyMetadataSource::Move(DSI::DSIDirection, std::int64_t)
{
    if (!m_isStarted)
    {
        m_isStarted = true;
        m_currentIndex = 0;
    }
    else if (m_currentIndex < m_catalogNames.size())
    {
        // Stays one past the last row, so further moves keep answering false.
        ++m_currentIndex;
    }
    // With two names, four moves leave the index at 0, 1, 2 and 2 and answer true, true, false,
    // false. With no names the first move already answers false.
    return m_currentIndex < m_catalogNames.size();
}

bool DSCatalogOnlyMetadataSource::GetMetadata(DSI::DSIOutputMetadataColumnTag in_tag,
                                              Support::SqlData* io_data, std::int64_t in_offset,
                                              std::int64_t in_maxSize)
{
    // The flag and the index are checked before m_catalogNames is indexed below, so a call before
    // the first move or past the last row never reads outside the vector.
    if ((DSI::DSI_TAG_TABLE_CAT != in_tag) || !m_isStarted || (m_currentIndex >= m_catalogNames.size()))
    {
        return false;
    }
    return DSI::DSITypeUtilities::OutputWVarCharStringData(m_catalogNames[m_currentIndex], io_data, in_offset,
                                                           in_maxSize);
}
}  // namespace DriverSupport
}  // namespace Orlek

// A result set with described columns whose cells are scripted bytes, NULL or failing.
#include "fakes/DSI/FakeTypedResultSet.h"

#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumn.h"
#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/StepUtilities.h"

#include <cstring>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// Plays scripted rows to a cursor and counts the calls it makes. The position starts before the
// first row, so MoveToNextRow must succeed before RetrieveData can find a cell. RetrieveData
// handles scripted failures and NULL itself and leaves the copying to OutputFakeCell, which keeps
// no state.
FakeTypedResultSet::FakeTypedResultSet(std::unique_ptr<DSIResultSetColumns> in_columns,
                                       const std::vector<std::vector<FakeCell>>& in_rows)
    : m_columns(std::move(in_columns)),
      m_rows(in_rows),
      m_current(-1),
      m_moves(0),
      m_retrievals(0),
      m_bulkQuestions(0),
      m_isClosed(false)
{
}

bool FakeTypedResultSet::MoveToNextRow()
{
    Support::StepUtilities::SendStepMessage(m_isStepped ? "Moved_FakeRow" : nullptr);
    ++m_moves;
    // The position stops one past the last row: with two rows it goes 0, 1, 2 and stays at 2, so
    // further moves keep returning false.
    if (m_current < static_cast<std::int64_t>(m_rows.size()))
    {
        ++m_current;
    }
    return m_current < static_cast<std::int64_t>(m_rows.size());
}

bool FakeTypedResultSet::IsBulkFetchSupported(std::set<std::uint32_t>&)
{
    ++m_bulkQuestions;
    // Refusing bulk fetch for whatever columns are asked about leaves the cell-by-cell path.
    return false;
}

bool FakeTypedResultSet::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                                      std::int64_t in_maxSize)
{
    ++m_retrievals;
    // Checked after counting and before the lookup, so a failing retrieval is counted too.
    if (m_failing.count({static_cast<std::uint64_t>(m_current), in_column}) > 0)
    {
        throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR, "GenErr");
    }
    // The checked access throws when no row is current: -1 turns into a huge index.
    const FakeCell& cell = m_rows.at(static_cast<std::size_t>(m_current)).at(in_column);
    if (cell.m_isNull)
    {
        io_data->SetNull(true);
        return false;
    }
    return OutputFakeCell(cell.m_bytes, io_data, in_offset, in_maxSize, m_chunked.count(in_column) > 0);
}

bool OutputFakeCell(const std::string& in_bytes, Support::SqlData* io_data, std::int64_t in_offset,
                    std::int64_t in_maxSize, bool in_isChunked)
{
    const Support::SqlTypeMetadata& metadata = *io_data->GetMetadata();
    // Chunked character cells take the binary path, so offset and size count bytes.
    if (metadata.IsBinaryType() || in_isChunked)
    {
        return DSITypeUtilities::OutputVarBinaryData(in_bytes.data(), in_bytes.size(), io_data, in_offset,
                                                     in_maxSize);
    }
    if (metadata.IsCharacterType() || metadata.IsWideCharacterType())
    {
        // The asked size is replaced here, but the offset still applies.
        return DSITypeUtilities::OutputVarBinaryData(in_bytes.data(), in_bytes.size(), io_data, in_offset,
                                                     RETRIEVE_ALL_DATA);
    }
    // Offset and size play no part; the scripted bytes must fit the buffer of the type.
    std::memcpy(io_data->GetBuffer(), in_bytes.data(), in_bytes.size());
    return false;
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek

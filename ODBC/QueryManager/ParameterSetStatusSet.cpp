// The status of each parameter set of one execution over an array of parameters.
#include "ODBC/QueryManager/ParameterSetStatusSet.h"

#include "DSI/DSIException.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"
#include "Support/OrlekAbort.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <algorithm>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Tracks how each set of a parameter array fared and translates between set numbers, which skip
// ignored rows, and the application's own rows. The constructor picks the status array, marks it
// SQL_PARAM_UNUSED and cuts the rows into chunks; MapIndex then turns a logical index into a row
// for both GetStatus and SetStatus. SetStatus also keeps the success and unused counts and the
// highest row written, from which GetParamsProcessed derives its answer. These totals rest on
// statuses already stored, so when the array is exchanged its contents must move with it.
[[noreturn]] void ThrowInvalidStatus()
{
    ORLEK_THROW(DSI::CallbackException(Support::ODBC_ERROR, MSG_KEY("InvalidExecStatusCode")));
}

std::uint16_t CodeOf(DSI::DSIParamSetStatus in_status)
{
    switch (in_status)
    {
        case DSI::DSI_PARAM_SET_SUCCESS:
            return SQL_PARAM_SUCCESS;
        case DSI::DSI_PARAM_SET_SUCCESS_WITH_INFO:
            return SQL_PARAM_SUCCESS_WITH_INFO;
        case DSI::DSI_PARAM_SET_UNUSED:
            return SQL_PARAM_UNUSED;
        case DSI::DSI_PARAM_SET_DIAG_UNAVAILABLE:
            return SQL_PARAM_DIAG_UNAVAILABLE;
        case DSI::DSI_PARAM_SET_ERROR:
            return SQL_PARAM_ERROR;
        default:
            ThrowInvalidStatus();
    }
}

// Unavailable diagnostics count as success, so only SQL_PARAM_ERROR makes a set count as failed.
bool IsSuccessCode(std::uint16_t in_code)
{
    return (SQL_PARAM_SUCCESS == in_code) || (SQL_PARAM_SUCCESS_WITH_INFO == in_code) ||
           (SQL_PARAM_DIAG_UNAVAILABLE == in_code);
}

// The counters are unsigned, so a decrement at zero would wrap to a huge value.
void CountDown(std::uint64_t& io_counter)
{
    ORLEK_ASSERT(0 != io_counter);
    --io_counter;
}

}  // namespace

// Starts before the first set, so Next must return true before GetCurrentRow may be called. The
// iterators point into the status set's chunk vector, so the status set must outlive this object.
ParameterSetStatusSet::ParameterSetIterator::ParameterSetIterator(const ParameterSetStatusSet& in_statusSet)
    : m_current(in_statusSet.m_chunks.begin()), m_end(in_statusSet.m_chunks.end()), m_index(-1)
{
}

bool ParameterSetStatusSet::ParameterSetIterator::Next()
{
    if (m_current == m_end)
    {
        return false;
    }
    // The index starts at -1, so the first step lands on 0. With 0-based row 1 of five ignored,
    // successive calls make GetCurrentRow give 1, 3, 4 and 5.
    ++m_index;
    if (static_cast<std::uint64_t>(m_index) < m_current->Length)
    {
        return true;
    }
    ++m_current;
    m_index = (m_current == m_end) ? -1 : 0;
    return m_current != m_end;
}

std::uint64_t ParameterSetStatusSet::ParameterSetIterator::GetCurrentRow() const
{
    ORLEK_ASSERT((m_current != m_end) && (m_index >= 0) &&
                 (static_cast<std::uint64_t>(m_index) < m_current->Length));
    return m_current->StartOffset + static_cast<std::uint64_t>(m_index) + 1;
}

ParameterSetStatusSet::ParameterSetStatusSet(DSI::IQueryExecutor* in_executor, std::uint64_t in_paramSetSize,
                                             ImplParamDescriptor& in_ipd, AppDescriptor& in_apd)
    : m_ownedStatusArrayLength(0),
      m_ipdArrayStatusPtr(static_cast<std::uint16_t*>(in_ipd.GetHeader().GetArrayStatusPtr())),
      m_paramSetSize(in_paramSetSize),
      m_statusSetCount(0),
      m_highestSetSet(0),
      m_numSuccessfulSets(0),
      m_numUnusedSets(0),
      m_lastChunkNeeded(0)
{
    std::uint16_t* operations = static_cast<std::uint16_t*>(in_apd.GetHeader().GetArrayStatusPtr());
    DSI::ODBCSemantics* semantics = Driver::GetDriver()->GetSemantics();
    // Asked before the fill below, which overwrites whatever the status array held.
    const bool isHandledByDataSource =
        (nullptr != semantics) &&
        semantics->HandleParameterSetStatuses(in_executor, m_ipdArrayStatusPtr, operations, in_paramSetSize);
    // If the data source handles the statuses itself, they are kept in a private array here, so
    // the fill below does not touch the application's array.
    if ((nullptr == m_ipdArrayStatusPtr) || isHandledByDataSource)
    {
        UseOwnedArray();
    }
    // Ignored rows are marked too. MapIndex never yields such a row, so it keeps this code and
    // RecordHighestSet can step over it.
    std::fill(m_ipdArrayStatusPtr, m_ipdArrayStatusPtr + m_paramSetSize,
              static_cast<std::uint16_t>(SQL_PARAM_UNUSED));
    CreateChunks(operations, in_paramSetSize);
    // StartIndex counts the sets in earlier chunks, so the last chunk alone gives the total: {2,
    // 3, 1} means 1 + 3 = 4 sets. An empty list means that every row is ignored.
    m_statusSetCount = m_chunks.empty() ? 0 : (m_chunks.back().StartIndex + m_chunks.back().Length);
    m_numUnusedSets = m_statusSetCount;
}

void ParameterSetStatusSet::UseOwnedArray()
{
    // An array of the right length is kept with its statuses, because UpdateStatusArrayPtr can
    // come here in the middle of an execution.
    if (!m_ownedStatusArray || (m_ownedStatusArrayLength != m_paramSetSize))
    {
        m_ownedStatusArray.reset(new std::uint16_t[m_paramSetSize == 0 ? 1 : m_paramSetSize]);
        m_ownedStatusArrayLength = m_paramSetSize;
        std::fill(m_ownedStatusArray.get(), m_ownedStatusArray.get() + m_paramSetSize,
                  static_cast<std::uint16_t>(SQL_PARAM_UNUSED));
    }
    m_ipdArrayStatusPtr = m_ownedStatusArray.get();
}

void ParameterSetStatusSet::CreateChunks(const std::uint16_t* in_operations, std::uint64_t in_size)
{
    // Without an operation array no row is ignored: one chunk covers them all and a logical index
    // equals its row.
    if (nullptr == in_operations)
    {
        m_chunks.push_back(ParamSetChunk{0, in_size, 0});
        return;
    }
    std::uint64_t counted = 0;
    bool isRunOpen = false;
    std::uint64_t runStart = 0;
    for (std::uint64_t row = 0; row < in_size; ++row)
    {
        if (SQL_PARAM_IGNORE == in_operations[row])
        {
            if (isRunOpen)
            {
                // The ignored row ends the run without belonging to it. With only row 1 of five
                // ignored, this stores {0, 1, 0}, and the run still open after the loop becomes
                // {2, 3, 1}.
                m_chunks.push_back(ParamSetChunk{runStart, row - runStart, counted});
                counted += row - runStart;
                isRunOpen = false;
            }
        }
        else if (!isRunOpen)
        {
            runStart = row;
            isRunOpen = true;
        }
    }
    if (isRunOpen)
    {
        m_chunks.push_back(ParamSetChunk{runStart, in_size - runStart, counted});
    }
}

std::uint64_t ParameterSetStatusSet::MapIndex(std::uint64_t in_logicalIndex)
{
    ORLEK_ASSERT(!m_chunks.empty() && (in_logicalIndex < m_statusSetCount));
    // The chunk used last is tried first; the binary search runs only when the index lies outside
    // it.
    const ParamSetChunk& last = m_chunks[m_lastChunkNeeded];
    // The first chunk starts at index 0, so upper_bound never returns the beginning and stepping
    // back by one is valid.
    if ((in_logicalIndex < last.StartIndex) || (in_logicalIndex >= last.StartIndex + last.Length))
    {
        // The chunk with the greatest start index not above the logical index.
        const std::vector<ParamSetChunk>::const_iterator found =
            std::upper_bound(m_chunks.begin(), m_chunks.end(), in_logicalIndex,
                             [](std::uint64_t in_index, const ParamSetChunk& in_chunk)
                             { return in_index < in_chunk.StartIndex; }) -
            1;
        m_lastChunkNeeded = static_cast<std::size_t>(found - m_chunks.begin());
    }
    const ParamSetChunk& chunk = m_chunks[m_lastChunkNeeded];
    // With chunks {0, 1, 0} and {2, 3, 1}, logical index 2 lies in the second and gives row 2 - 1
    // + 2 = 3.
    return in_logicalIndex - chunk.StartIndex + chunk.StartOffset;
}

std::int64_t ParameterSetStatusSet::MapDSIIParameterSetToApplicationParameterSet(std::int64_t in_parameterSet)
{
    // A number the status set does not cover (0 or less, or past its count) is kept as it is.
    if ((in_parameterSet <= 0) || (static_cast<std::uint64_t>(in_parameterSet) > m_statusSetCount))
    {
        return in_parameterSet;
    }
    // Both numberings are 1-based while MapIndex is 0-based. With 0-based row 1 ignored, set 3
    // becomes index 2, maps to row 3 and returns 4.
    return static_cast<std::int64_t>(MapIndex(static_cast<std::uint64_t>(in_parameterSet - 1)) + 1);
}

DSI::DSIParamSetStatus ParameterSetStatusSet::GetStatus(std::uint64_t in_parameterSet)
{
    ORLEK_ASSERT(0 != in_parameterSet);
    // The array can be the application's own memory, so a code outside the five handled here
    // throws instead of being passed on.
    switch (m_ipdArrayStatusPtr[MapIndex(in_parameterSet - 1)])
    {
        case SQL_PARAM_SUCCESS:
            return DSI::DSI_PARAM_SET_SUCCESS;
        case SQL_PARAM_SUCCESS_WITH_INFO:
            return DSI::DSI_PARAM_SET_SUCCESS_WITH_INFO;
        case SQL_PARAM_UNUSED:
            return DSI::DSI_PARAM_SET_UNUSED;
        case SQL_PARAM_DIAG_UNAVAILABLE:
            return DSI::DSI_PARAM_SET_DIAG_UNAVAILABLE;
        case SQL_PARAM_ERROR:
            return DSI::DSI_PARAM_SET_ERROR;
        default:
            ThrowInvalidStatus();
    }
}

void ParameterSetStatusSet::SetStatus(std::uint64_t in_parameterSet, DSI::DSIParamSetStatus in_status)
{
    ORLEK_ASSERT((0 != in_parameterSet) && !m_chunks.empty());
    const std::uint64_t row = MapIndex(in_parameterSet - 1);
    // Converted before anything changes, so an unknown status throws with the array and the counts
    // intact.
    const std::uint16_t newCode = CodeOf(in_status);
    std::uint16_t& stored = m_ipdArrayStatusPtr[row];
    const std::uint16_t oldCode = stored;
    ORLEK_ASSERT(IsSuccessCode(oldCode) || (SQL_PARAM_ERROR == oldCode) || (SQL_PARAM_UNUSED == oldCode));
    // An error is final, and plain success never downgrades success with information.
    if ((SQL_PARAM_ERROR == oldCode) || (oldCode == newCode) ||
        ((SQL_PARAM_SUCCESS == newCode) && (SQL_PARAM_SUCCESS_WITH_INFO == oldCode)) ||
        ((SQL_PARAM_SUCCESS == newCode) && (SQL_PARAM_SUCCESS == oldCode)))
    {
        return;
    }
    // A row is unused, successful or, by being in neither count, failed. A move between two
    // success codes therefore changes no count.
    if (SQL_PARAM_UNUSED == oldCode)
    {
        CountDown(m_numUnusedSets);
        m_numSuccessfulSets += IsSuccessCode(newCode) ? 1 : 0;
    }
    else if (SQL_PARAM_UNUSED == newCode)
    {
        CountDown(m_numSuccessfulSets);
        ++m_numUnusedSets;
    }
    else if (SQL_PARAM_ERROR == newCode)
    {
        CountDown(m_numSuccessfulSets);
    }
    stored = newCode;
    ORLEK_ASSERT(m_numUnusedSets + m_numSuccessfulSets <= m_statusSetCount);
    // Must follow the store, because RecordHighestSet reads the row's new code from the array.
    RecordHighestSet(row, SQL_PARAM_UNUSED == oldCode);
}

void ParameterSetStatusSet::RecordHighestSet(std::uint64_t in_row, bool in_isLeavingUnused)
{
    if (in_isLeavingUnused)
    {
        m_highestSetSet = std::max(m_highestSetSet, in_row);
        return;
    }
    if (SQL_PARAM_UNUSED != m_ipdArrayStatusPtr[in_row])
    {
        return;
    }
    ORLEK_ASSERT(in_row <= m_highestSetSet);
    // Clearing a lower row leaves the maximum as it is, and below row 0 there is nothing to fall
    // back to.
    if ((in_row != m_highestSetSet) || (0 == in_row))
    {
        return;
    }
    m_highestSetSet = in_row - 1;
    // If rows 1 and 3 were set and row 3 is cleared, the search starts at 2, finds it unused and
    // stops at 1. The test against 0 keeps the unsigned row from wrapping.
    while ((0 != m_highestSetSet) && (SQL_PARAM_UNUSED == m_ipdArrayStatusPtr[m_highestSetSet]))
    {
        --m_highestSetSet;
    }
}

std::uint64_t ParameterSetStatusSet::GetParamsProcessed() const
{
    if (m_chunks.empty())
    {
        return m_paramSetSize;
    }
    const ParamSetChunk& last = m_chunks.back();
    // Once the last set is reached without error, ignored rows after it count as processed too.
    // With five rows and the last one ignored, success in row 3 gives 5, an error there gives 4,
    // and stopping at row 2 gives 3.
    if (m_highestSetSet == last.StartOffset + last.Length - 1)
    {
        return (SQL_PARAM_ERROR == m_ipdArrayStatusPtr[m_highestSetSet]) ? m_highestSetSet + 1
                                                                         : m_paramSetSize;
    }
    return m_highestSetSet + 1;
}

// The counts so far stand on the statuses written until now: a new array
// takes them over, so that a later status never meets what the application
// left in it, and the counts never run below zero.
void ParameterSetStatusSet::UpdateStatusArrayPtr(ImplParamDescriptor& in_ipd)
{
    std::uint16_t* const previous = m_ipdArrayStatusPtr;
    m_ipdArrayStatusPtr = static_cast<std::uint16_t*>(in_ipd.GetHeader().GetArrayStatusPtr());
    if (nullptr == m_ipdArrayStatusPtr)
    {
        UseOwnedArray();
    }
    // If the private array simply stays in use, both pointers are equal and there is nothing to
    // copy.
    if ((nullptr != previous) && (previous != m_ipdArrayStatusPtr))
    {
        std::copy(previous, previous + m_paramSetSize, m_ipdArrayStatusPtr);
    }
}

}  // namespace ODBC
}  // namespace Orlek

/*
 * Sorts the rows of one column into an error set and a warning set as conversion results are
 * posted, until a reset empties both.
 */
#include "Support/MultiRowsConversionListener.h"

#include "Support/ConversionResult.h"

namespace Orlek
{
namespace Support
{

// Adds one to the index, so index 0 is reported as column 1.
MultiRowsConversionListener::MultiRowsConversionListener(uint16_t in_columnIndex,
                                                         uint64_t& in_rowNumberSource,
                                                         IWarningListener& io_warningListener)
    : m_columnNumber(static_cast<uint16_t>(in_columnIndex + 1)),
      m_rowNumberSource(in_rowNumberSource),
      m_warningListener(io_warningListener)
{
}

MultiRowsConversionListener::~MultiRowsConversionListener() {}

void MultiRowsConversionListener::Post(const ConversionResult& in_result)
{
    const uint64_t row = m_rowNumberSource;
    // A true result files the row as an error. A row posted twice with different outcomes stays in
    // both sets.
    if (in_result.Check(m_warningListener, m_columnNumber, static_cast<int64_t>(row), false))
    {
        m_errorRows.insert(row);
    }
    else
    {
        m_warningRows.insert(row);
    }
}

void MultiRowsConversionListener::Reset()
{
    m_warningRows.clear();
    m_errorRows.clear();
}

}  // namespace Support
}  // namespace Orlek

#pragma once

#include "Support/IConversionListener.h"

#include <set>

namespace Orlek
{
namespace Support
{

class IWarningListener;

// Checks each result for the current row without throwing, and remembers which
// rows got warnings and which got errors.
class MultiRowsConversionListener : public IBulkConversionListener
{
public:
    MultiRowsConversionListener(uint16_t in_columnIndex, uint64_t& in_rowNumberSource,
                                IWarningListener& io_warningListener);
    virtual ~MultiRowsConversionListener();

    virtual void Post(const ConversionResult& in_result) override;
    virtual uint64_t& GetRowNumberSource() override { return m_rowNumberSource; }
    // Copies the value of the given variable into the row variable already followed.
    virtual void RegisterRowNumberSource(uint64_t& in_source) override { m_rowNumberSource = in_source; }
    virtual void Reset() override;

    void OnWarning() { m_warningRows.insert(m_rowNumberSource); }
    void OnError() { m_errorRows.insert(m_rowNumberSource); }

    const std::set<uint64_t>& GetWarningRows() const { return m_warningRows; }
    const std::set<uint64_t>& GetErrorRows() const { return m_errorRows; }

private:
    uint16_t m_columnNumber;
    uint64_t& m_rowNumberSource;
    IWarningListener& m_warningListener;
    std::set<uint64_t> m_warningRows;
    std::set<uint64_t> m_errorRows;
};

}  // namespace Support
}  // namespace Orlek

// Delivers a character value already in the target's encoding by copying its bytes, part by part.
#pragma once

#include "ODBC/DataProcessing/OutputDataMultipartStrategy.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{
class IConnection;
}  // namespace DSI

namespace ODBC
{

// N is the size in bytes of the target's code unit and of its terminator.
template <int N>
class OutputDataCopyStrategy : public OutputDataMultipartStrategy
{
public:
    OutputDataCopyStrategy(OutputDataMultipartConverter* in_converter, OutputDataSourceAdaptor* in_source,
                           std::int16_t in_targetType, bool in_calculateTotalLength);

    bool Convert(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr) override;
    void ChildReInitialize() override
    {
        m_leftoverBytes = 0;
        m_sourceHasMore = true;
    }

private:
    // The buffer holds no code unit beside the terminator.
    bool ConvertWithoutRoom(std::uint8_t* io_buffer, std::int64_t in_capacity, std::int64_t* io_lengthPtr,
                            std::int64_t* io_indicatorPtr);
    // Delivered bytes plus what the source still holds; the unread end of the
    // current cell is read again from the source at the next part.
    std::int64_t TotalLength(std::int64_t in_delivered);

    std::uint32_t m_leftoverBytes;
    bool m_sourceHasMore;
};

extern template class OutputDataCopyStrategy<1>;
extern template class OutputDataCopyStrategy<2>;
extern template class OutputDataCopyStrategy<4>;

// True when the source's characters are already in the target's encoding.
bool CanCopy(OutputDataSourceAdaptor* in_source, std::int16_t in_cType, DSI::IConnection& in_connection);

Support::AutoPtr<OutputDataMultipartStrategy> CreateNewOutputDataCopyStrategy(
    OutputDataMultipartConverter* in_converter, OutputDataSourceAdaptor* in_source, std::int16_t in_cType,
    bool in_calculateTotalLength);

}  // namespace ODBC
}  // namespace Orlek

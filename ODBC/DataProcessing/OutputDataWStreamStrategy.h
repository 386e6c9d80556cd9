// Delivers a character value into another encoding through a stream converter, part by part.
#pragma once

#include "ODBC/DataProcessing/OutputDataMultipartStrategy.h"
#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"

namespace Orlek
{
namespace Support
{
class IWStreamConverter;
}  // namespace Support

namespace ODBC
{

class OutputDataWStreamStrategy : public OutputDataMultipartStrategy
{
public:
    OutputDataWStreamStrategy(OutputDataMultipartConverter* in_converter, OutputDataSourceAdaptor* in_source,
                              std::int16_t in_cType, Support::EncodingType in_target,
                              bool in_calculateTotalLength);
    ~OutputDataWStreamStrategy() override;

    bool Convert(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr) override;
    void ChildReInitialize() override;
    // The bytes written plus what the rest of the current input converts to.
    std::int64_t CalculateLengthToEnd(std::int32_t in_written);

private:
    enum class FillEnd
    {
        TARGET_FULL,
        VALUE_END,
        NULL_VALUE
    };

    // A buffer too small for any code unit: nothing is written, and the
    // answer says only whether the value is NULL, empty or longer.
    bool ConvertWithoutTarget(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr);
    // The next chunk into the stream converter; false when it was a NULL first chunk.
    bool FeedNextChunk(std::int64_t* io_indicatorPtr);
    // Converts whole characters and a terminator into the target until it is
    // full or the value ends; out_written counts the text bytes.
    FillEnd Fill(std::uint8_t* io_target, std::int64_t in_capacity, std::int64_t* io_indicatorPtr,
                 std::int64_t& out_written);
    // The held code units that fit beside a terminator; returns their bytes.
    std::int64_t DeliverHeld(std::uint8_t* io_buffer, std::int64_t in_capacity, std::int64_t in_unit);
    // The next character does not fit beside the terminator: as many of its
    // code units as fit go into the buffer now, the others are held.
    FillEnd SplitNextCharacter(std::uint8_t* io_buffer, std::int64_t in_capacity, std::int64_t in_unit,
                               std::int64_t* io_indicatorPtr, std::int64_t& out_written);

    Support::AutoPtr<Support::IWStreamConverter> m_streamConverter;
    std::int64_t m_chunkSize;
    Support::EncodingType m_sourceEncoding;
    Support::EncodingType m_targetEncoding;
    // Code units of a character split over two parts, still to be delivered.
    std::uint8_t m_held[16];
    std::int64_t m_heldCount;
};

}  // namespace ODBC
}  // namespace Orlek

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
    // A buffer too small for any code unit: nothing is written, and the
    // answer says only whether the value is NULL, empty or longer.
    bool ConvertWithoutTarget(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr);
    // The next chunk into the stream converter; false when it was a NULL first chunk.
    bool FeedNextChunk(std::int64_t* io_indicatorPtr);

    Support::AutoPtr<Support::IWStreamConverter> m_streamConverter;
    std::int64_t m_chunkSize;
    Support::EncodingType m_sourceEncoding;
    Support::EncodingType m_targetEncoding;
};

}  // namespace ODBC
}  // namespace Orlek

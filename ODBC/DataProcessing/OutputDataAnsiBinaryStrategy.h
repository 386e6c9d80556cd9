// Delivers binary sources, and any source into a binary target, chunk by chunk through an SQL-to-C converter.
#pragma once

#include "ODBC/DataProcessing/OutputDataMultipartStrategy.h"
#include "Support/AutoPtr.h"

namespace Orlek
{
namespace Support
{
class ISqlToCConverter;
class SqlData;
class SqlCData;
}  // namespace Support

namespace ODBC
{

class DiagManager;

class OutputDataAnsiBinaryStrategy : public OutputDataMultipartStrategy
{
public:
    OutputDataAnsiBinaryStrategy(OutputDataMultipartConverter* in_converter, OutputDataSourceAdaptor* in_source,
                                 std::int16_t in_cType, bool in_calculateTotalLength);
    ~OutputDataAnsiBinaryStrategy() override;

    bool Convert(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr) override;
    void ChildReInitialize() override { m_leftoverBytes = 0; }

private:
    // Source bytes that fit in in_room target bytes, and the target bytes one source byte takes.
    void RequestSize(std::int64_t in_room, std::int64_t& out_request, std::int64_t& out_divisor) const;
    bool ConvertWithoutTarget(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr);
    // Converts one chunk into the room left at in_written; returns the target bytes written.
    std::int64_t ConvertChunk(Support::SqlData& in_chunk, std::int64_t in_written, std::int64_t in_room);
    // The next at most in_request source bytes: the unread end of the cell read
    // last, else a new chunk of the source. Null for a NULL value.
    Support::SqlData* TakePiece(std::int64_t in_request);
    // What the part reports as its length when more of the value remains.
    std::int64_t LengthWhileMore(std::int64_t in_written, std::int64_t in_targetBytesPerSourceByte) const;

    Support::AutoPtr<Support::ISqlToCConverter> m_sqlToCConverter;
    DiagManager* m_diagMgr;
    std::int64_t m_converterTargetLength;
    Support::AutoPtr<Support::SqlCData> m_chunkCData;
    // A view of the bytes handed to the converter, which reads a value from its first byte.
    Support::AutoPtr<Support::SqlData> m_piece;
    // Bytes at the end of the source's current cell not yet delivered.
    std::int64_t m_leftoverBytes;
};

}  // namespace ODBC
}  // namespace Orlek

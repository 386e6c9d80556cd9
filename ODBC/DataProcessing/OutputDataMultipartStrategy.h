// The base of the strategies that deliver a character or binary value in parts.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
class SqlCData;
class SqlData;
}  // namespace Support

namespace ODBC
{

class OutputDataMultipartConverter;
class OutputDataSourceAdaptor;

class OutputDataMultipartStrategy
{
public:
    OutputDataMultipartStrategy(OutputDataMultipartConverter* in_converter, OutputDataSourceAdaptor* in_source,
                                std::int16_t in_targetType, bool in_calculateTotalLength)
        : m_converter(in_converter),
          m_source(in_source),
          m_target(nullptr),
          m_targetType(in_targetType),
          m_sourceOffset(0),
          m_hasMore(true),
          m_needsChildReInit(true),
          m_calculateTotalLength(in_calculateTotalLength)
    {
    }
    virtual ~OutputDataMultipartStrategy() {}

    OutputDataMultipartStrategy(const OutputDataMultipartStrategy&) = delete;
    OutputDataMultipartStrategy& operator=(const OutputDataMultipartStrategy&) = delete;

    // Delivers the next part; true when it was cut and more remains.
    virtual bool Convert(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr) = 0;
    virtual void ChildReInitialize() {}

    // Starts the next value from its first byte.
    void StartNewValue()
    {
        m_sourceOffset = 0;
        m_hasMore = true;
        if (m_needsChildReInit)
        {
            ChildReInitialize();
        }
    }

    Support::SqlCData* GetTarget() const { return m_target; }
    void SetTarget(Support::SqlCData* in_target) { m_target = in_target; }
    std::int16_t GetTargetType() const { return m_targetType; }
    bool HasMore() const { return m_hasMore; }
    bool GetCalculateTotalLength() const { return m_calculateTotalLength; }
    void SetCalculateTotalLength(bool in_calculate) { m_calculateTotalLength = in_calculate; }

protected:
    static void StoreIfGiven(std::int64_t* io_slot, std::int64_t in_value)
    {
        if (nullptr != io_slot)
        {
            *io_slot = in_value;
        }
    }

    // A NULL chunk: at the value's start the target is set null (SQL_NULL_DATA,
    // or 22002 without an indicator) and false returned; after data was read
    // the source broke its word, "InvalidSrcData".
    bool TakeNullChunk(std::int64_t* io_indicatorPtr);
    // No room for any code unit (a length-only SQLGetData): nothing is
    // written; the answer says whether the value is NULL, empty or longer.
    // A null chunk keeps what the last look at the source said.
    bool AnswerWithoutTarget(Support::SqlData* in_chunk, std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr);

    OutputDataMultipartConverter* m_converter;
    OutputDataSourceAdaptor* m_source;
    Support::SqlCData* m_target;
    std::int16_t m_targetType;
    std::int64_t m_sourceOffset;
    bool m_hasMore;
    bool m_needsChildReInit;
    bool m_calculateTotalLength;
};

}  // namespace ODBC
}  // namespace Orlek

// The column-at-a-time converter over one SQL-to-C rule: dispatch on the segment kind and the row loop.
#pragma once

#include "Support/ColumnSegment.h"
#include "Support/ConversionResult.h"
#include "Support/IConversionListener.h"
#include "Support/ISqlToCBulkConverter.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Orlek
{
namespace Support
{

// The failures of the dispatch, kept out of line so that each converter class
// adds only its loop. Both write the "Throwing: %s" trace line first; the
// message parameters name this header and the line given.
[[noreturn]] void ThrowUnknownColumnSegmentKind(int in_line);
[[noreturn]] void ThrowUnhandledCustomColumnSegment(int in_line);

class CharToFromWCharCvtFunctor;

// Whether the rule F is told the target length of each Convert call as its
// room instead of the room captured at building. The transcoding text rule
// is: its stream converter writes as far as the caller's element reaches.
template <typename F>
struct SqlToCBulkRoomFromCall : std::false_type
{
};
template <>
struct SqlToCBulkRoomFromCall<CharToFromWCharCvtFunctor> : std::true_type
{
};

// A converter over the rule F, the functor of the single-value converter of
// its pair, held as a private base so that a rule without fields adds no
// storage. The rule is told the room it has through its length argument, as
// the single-value frame tells it: the room captured when the converter was
// built, whatever target length a call passes (SqlToCBulkRoomFromCall names
// the rule that differs), so a changed binding needs a new converter. Rules never write through a null
// target, so a null target makes every non-NULL row a length query.
template <typename F>
class SqlToCBulkConverter : public ISqlToCBulkConverter, private F
{
public:
    // The rule is copied from its single-value converter, or made in place
    // from the same arguments where it owns what cannot be copied (a parser,
    // a stream converter).
    template <typename... Args>
    explicit SqlToCBulkConverter(std::int64_t in_ruleLength, Args&&... in_ruleArguments)
        : F(static_cast<Args&&>(in_ruleArguments)...), m_ruleLength(in_ruleLength)
    {
    }

    std::uint64_t Convert(const AbstractColumnSegment& in_segment, void* io_target,
                          std::int64_t in_targetLength, std::int64_t in_targetStride, std::int64_t* io_slots,
                          std::int64_t in_slotStride, IBulkConversionListener& io_listener) override
    {
        const std::uint32_t kind = in_segment.m_segmentType;
        if (DATA_LENGTH_SEGMENT == kind)
        {
            return ConvertDataLength(static_cast<const DataLengthColumnSegment&>(in_segment), io_target,
                                     in_targetLength, in_targetStride, io_slots, in_slotStride, io_listener);
        }
        if (FIXED_ROW_SIZE_SEGMENT == kind)
        {
            return ConvertFixRowSize(static_cast<const FixedRowSizeColumnSegment&>(in_segment), io_target,
                                     in_targetLength, in_targetStride, io_slots, in_slotStride, io_listener);
        }
        if (kind >= CUSTOM_SEGMENT_MIN)
        {
            return ConvertCustom(in_segment, io_target, in_targetLength, in_targetStride, io_slots,
                                 in_slotStride, io_listener);
        }
        ThrowUnknownColumnSegmentKind(__LINE__);
    }

    // A data source's own segment kinds; none is known here.
    virtual std::uint64_t ConvertCustom(const AbstractColumnSegment&, void*, std::int64_t, std::int64_t,
                                        std::int64_t*, std::int64_t, IBulkConversionListener&)
    {
        ThrowUnhandledCustomColumnSegment(__LINE__);
    }

    std::uint64_t ConvertFixRowSize(const FixedRowSizeColumnSegment& in_segment, void* io_target,
                                    std::int64_t in_targetLength, std::int64_t in_targetStride,
                                    std::int64_t* io_slots, std::int64_t in_slotStride,
                                    IBulkConversionListener& io_listener)
    {
        FixedRowSizeRows rows(in_segment);
        return ConvertRows(rows, in_segment.m_rowCount, io_target, in_targetLength, in_targetStride, io_slots,
                           in_slotStride, io_listener);
    }

    std::uint64_t ConvertDataLength(const DataLengthColumnSegment& in_segment, void* io_target,
                                    std::int64_t in_targetLength, std::int64_t in_targetStride,
                                    std::int64_t* io_slots, std::int64_t in_slotStride,
                                    IBulkConversionListener& io_listener)
    {
        DataLengthRows rows(in_segment);
        return ConvertRows(rows, in_segment.m_rowCount, io_target, in_targetLength, in_targetStride, io_slots,
                           in_slotStride, io_listener);
    }

    const F& GetFunctor() const { return *this; }
    std::int64_t GetRuleLength() const { return m_ruleLength; }

private:
    // The rows of a fixed-row-size segment: values and lengths at their strides.
    class FixedRowSizeRows
    {
    public:
        explicit FixedRowSizeRows(const FixedRowSizeColumnSegment& in_segment)
            : m_value(static_cast<const std::uint8_t*>(in_segment.m_data)),
              m_length(reinterpret_cast<const std::uint8_t*>(in_segment.m_lengths)),
              m_valueStride(in_segment.m_dataStride),
              m_lengthStride(in_segment.m_lengthStride)
        {
        }
        const void* Value() const { return m_value; }
        std::int64_t Length() const
        {
            std::int64_t length;
            std::memcpy(&length, m_length, sizeof(length));
            return length;
        }
        void Next()
        {
            m_value += m_valueStride;
            m_length += m_lengthStride;
        }

    private:
        const std::uint8_t* m_value;
        const std::uint8_t* m_length;
        std::int64_t m_valueStride;
        std::int64_t m_lengthStride;
    };

    // The rows of a data-length segment: one entry each.
    class DataLengthRows
    {
    public:
        explicit DataLengthRows(const DataLengthColumnSegment& in_segment) : m_entry(in_segment.m_entries) {}
        const void* Value() const { return m_entry->m_data; }
        std::int64_t Length() const { return m_entry->m_length; }
        void Next() { ++m_entry; }

    private:
        const DataLengthEntry* m_entry;
    };

    // Slots are written byte-wise: a caller's stride need not keep them aligned.
    template <typename Rows>
    std::uint64_t ConvertRows(Rows& io_rows, std::uint64_t in_rowCount, void* io_target,
                              std::int64_t in_targetLength, std::int64_t in_targetStride,
                              std::int64_t* io_slots, std::int64_t in_slotStride,
                              IBulkConversionListener& io_listener)
    {
        std::uint64_t& rowNumber = io_listener.GetRowNumberSource();
        const std::uint64_t start = rowNumber;
        std::uint8_t* target = static_cast<std::uint8_t*>(io_target);
        std::uint8_t* slot = reinterpret_cast<std::uint8_t*>(io_slots);
        for (std::uint64_t row = 0; row < in_rowCount; ++row)
        {
            std::memcpy(slot, &in_targetLength, sizeof(in_targetLength));
            const std::int64_t sourceLength = io_rows.Length();
            if (BULK_LENGTH_NULL == sourceLength)
            {
                std::memcpy(slot, &BULK_LENGTH_NULL, sizeof(BULK_LENGTH_NULL));
            }
            else if (IsBulkRetrievalError(sourceLength))
            {
                io_listener.Post(MAKE_RETRIEVAL_ERROR());
            }
            else
            {
                std::int64_t length = SqlToCBulkRoomFromCall<F>::value ? in_targetLength : m_ruleLength;
                static_cast<F&> (*this)(io_rows.Value(), sourceLength, target, length, io_listener);
                std::memcpy(slot, &length, sizeof(length));
            }
            rowNumber = rowNumber + 1;
            if (nullptr != target)
            {
                target += in_targetStride;
            }
            io_rows.Next();
            slot += in_slotStride;
        }
        return rowNumber - start;
    }

    std::int64_t m_ruleLength;
};

}  // namespace Support
}  // namespace Orlek

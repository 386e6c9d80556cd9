// For the number, BIT, binary and date-time row units: their cells' builders, with the text cells that take
// the caller's room.
#pragma once

#include "Bulk/SqlToCBulkBuilder.h"

namespace Orlek
{
namespace DSI
{

// The text rules of exact, approximate and date-time sources keep no room of
// their own: each call's target length, the length the loop presets in every
// slot, is their room. Every other rule of these rows keeps the room captured
// when it was built.
constexpr bool TakesPresetRoom(Support::TDWType in_sqlType, Support::TDWType in_cType)
{
    return (Support::TDW_C_CHAR == in_cType || Support::TDW_C_WCHAR == in_cType) &&
           (Support::TDW_SQL_NUMERIC == in_sqlType || Support::TDW_SQL_DECIMAL == in_sqlType ||
            Support::TDW_SQL_REAL == in_sqlType || Support::TDW_SQL_FLOAT == in_sqlType ||
            Support::TDW_SQL_DOUBLE == in_sqlType || Support::TDW_SQL_TYPE_DATE == in_sqlType ||
            Support::TDW_SQL_TYPE_TIME == in_sqlType || Support::TDW_SQL_TYPE_TIMESTAMP == in_sqlType);
}

// The frame tells its rule the room it was built with, so each call runs the
// rule in a frame built over that call's room; the rule is copied, nothing is
// allocated.
template <typename Rule>
class SqlToCBulkPresetRoomConverter : public Support::ISqlToCBulkConverter
{
public:
    explicit SqlToCBulkPresetRoomConverter(const Rule& in_rule) : m_rule(in_rule) {}

    std::uint64_t Convert(const Support::AbstractColumnSegment& in_segment, void* io_target,
                          std::int64_t in_targetLength, std::int64_t in_targetStride, std::int64_t* io_slots,
                          std::int64_t in_slotStride, Support::IBulkConversionListener& io_listener) override
    {
        Support::SqlToCBulkConverter<Rule> frame(in_targetLength, m_rule);
        return frame.Convert(in_segment, io_target, in_targetLength, in_targetStride, io_slots, in_slotStride,
                             io_listener);
    }

    const Rule& GetFunctor() const { return m_rule; }

private:
    Rule m_rule;
};

// The builder of a Default cell of these rows: the captured bulk twin, or for
// a text cell of the list above the same rule over the caller's room.
template <Support::TDWType S, Support::TDWType C, bool = TakesPresetRoom(S, C)>
struct SqlToCBulkNumberBuilder
{
    static constexpr SqlToCBulkBuilderFuncPtr Get() { return &SqlToCBulkDefaultBuilder<S, C>::Builder; }
};

template <Support::TDWType S, Support::TDWType C>
struct SqlToCBulkNumberBuilder<S, C, true>
{
    typedef Support::SqlToCFunctor<S, C> Rule;

    static Support::AutoPtr<Support::ISqlToCBulkConverter> Builder(IConnection& in_connection,
                                                                   const Support::SqlTypeMetadata& in_source,
                                                                   const Support::SqlCTypeMetadata& in_target)
    {
        const Support::AutoPtr<Support::ISqlToCBulkConverter> captured =
            SqlToCBulkDefaultBuilder<S, C>::Builder(in_connection, in_source, in_target);
        const Rule& rule =
            static_cast<const Support::SqlToCBulkConverter<Rule>&>(*captured.Get()).GetFunctor();
        return Support::AutoPtr<Support::ISqlToCBulkConverter>(new SqlToCBulkPresetRoomConverter<Rule>(rule));
    }

    static constexpr SqlToCBulkBuilderFuncPtr Get() { return &Builder; }
};

}  // namespace DSI
}  // namespace Orlek

// For the units of these rows: the builder of a cell by its capture kind. Only
// Default cells belong to them; another kind does not compile.
#define SQLTOC_BULK_NUMBER_BUILDER_Default(sqlType, cType) \
    ::Orlek::DSI::SqlToCBulkNumberBuilder<::Orlek::Support::sqlType, ::Orlek::Support::cType>::Get()

// The cell list's line for a unit of these rows: its own row's cells registered.
#define SQLTOC_BULK_FILL_NUMBER_CELL(capture, sqlType, cType)      \
    io_table[::Orlek::Support::sqlType][::Orlek::Support::cType] = \
        SQLTOC_BULK_NUMBER_BUILDER_##capture(sqlType, cType);

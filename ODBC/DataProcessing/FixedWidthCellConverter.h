// Converts a whole result cell into an application's cell in one step.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/SqlCTypeMetadata.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{
class ISqlToCConverter;
class SqlCData;
class SqlData;
}  // namespace Support
namespace DSI
{
class IConnection;
class IResult;
}  // namespace DSI

namespace ODBC
{

class DiagManager;

class FixedWidthCellConverter
{
public:
    // in_column counts from 1.
    FixedWidthCellConverter(DSI::IConnection& in_connection, DSI::IResult* in_result, DiagManager* in_listener,
                            std::uint16_t in_column);
    ~FixedWidthCellConverter();

    FixedWidthCellConverter(const FixedWidthCellConverter&) = delete;
    FixedWidthCellConverter& operator=(const FixedWidthCellConverter&) = delete;

    // The length is written before the NULL check, so a shared length and
    // indicator buffer ends with SQL_NULL_DATA for a NULL value.
    void ConvertFixedWidthType(std::int64_t* io_lengthPtr, std::int64_t* io_indicatorPtr, std::int64_t in_row);
    // A new target cell: its converter is built here, once per binding.
    void Renew(Support::SqlCData* in_target);

    std::int16_t GetCType() const { return m_cType; }
    // Whether the converter writes a target of this type into room of this size: a converter holds the
    // room of the buffer it was renewed for, and SQLGetData may hand a smaller one on the next row.
    bool IsMadeFor(const Support::SqlCTypeMetadata& in_target) const
    {
        return (in_target.GetCType() == m_cType) && (in_target.GetBufferLength() == m_bufferLength);
    }

private:
    // The indicator of a NULL value (22002 without one), or 0 in an indicator that is not the length's.
    [[gnu::noinline]] void SetIndicator(std::int64_t* io_indicatorPtr, std::int64_t in_row);

    DSI::IResult* m_result;
    Support::AutoPtr<Support::SqlData> m_sqlData;
    Support::SqlCData* m_target;
    DiagManager* m_listener;
    Support::AutoPtr<Support::ISqlToCConverter> m_converter;
    std::uint16_t m_column;
    std::int16_t m_cType;
    std::int64_t m_bufferLength;
    DSI::IConnection* m_connection;
};

}  // namespace ODBC
}  // namespace Orlek

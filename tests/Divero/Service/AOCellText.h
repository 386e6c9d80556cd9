// Reads one cell of a Divero result set into a typed value and renders it as text for comparisons.
#pragma once

#include "DSI/IColumn.h"
#include "DSI/IResult.h"
#include "Support/AutoArrayPtr.h"
#include "Support/AutoPtr.h"
#include "Support/SqlData.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/TDWDateTime.h"
#include "Support/TDWExactNumericType.h"

#include <cstdio>
#include <string>
#include <vector>

namespace DiveroTest
{
// A value of the column's own type, ready for RetrieveData.
inline Orlek::Support::AutoPtr<Orlek::Support::SqlData> NewValue(Orlek::DSI::IResult& in_result,
                                                                 std::uint16_t in_column)
{
    // The factory is static, so all calls share one instance. The value is built from the column's
    // own metadata, so RetrieveData gets a target of the type RenderValue later switches on.
    static Orlek::Support::SqlDataFactory s_factory;
    Orlek::Support::SqlTypeMetadata* metadata =
        in_result.GetSelectColumns()->GetColumn(in_column)->GetMetadata();
    // Ownership of the new value passes to the returned AutoPtr, so callers never free it
    // themselves.
    return Orlek::Support::AutoPtr<Orlek::Support::SqlData>(s_factory.CreateNewSqlData(metadata));
}

// The value as text: "NULL", the characters, the number, Y-M-D[ h:m:s.fraction] or hexadecimal bytes.
inline std::string RenderValue(Orlek::Support::SqlData& in_value)
{
    using namespace Orlek::Support;
    // NULL is settled before the buffer is touched. A character cell that holds the four letters
    // NULL renders the same, so the text alone cannot tell the two apart.
    if (in_value.IsNull())
    {
        return "NULL";
    }
    const void* buffer = in_value.GetBuffer();
    // Shared scratch space for the short fixed forms. The timestamp form, such as 2024-01-02
    // 03:04:05.000000006, takes 29 characters; character and decimal values do not pass through
    // it.
    char text[96];
    switch (in_value.GetMetadata()->GetTDWType())
    {
        case TDW_SQL_CHAR:
        case TDW_SQL_VARCHAR:
        case TDW_SQL_WCHAR:
        case TDW_SQL_WVARCHAR:
            // The length is passed explicitly, so embedded zero bytes survive and no terminator is
            // needed. Wide types take the same path: their bytes are copied without conversion.
            return std::string(static_cast<const char*>(buffer), in_value.GetLength());
        case TDW_SQL_BINARY:
        case TDW_SQL_VARBINARY:
        {
            std::string hex;
            const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
            for (std::uint32_t i = 0; i < in_value.GetLength(); ++i)
            {
                // Each byte gives exactly two digits, so 0x0a 0xff becomes "0aff" and an empty
                // value gives "". Reading through unsigned char matters: a sign-extended 0xff
                // would print as ffffffff.
                std::snprintf(text, sizeof(text), "%02x", bytes[i]);
                hex += text;
            }
            return hex;
        }
        case TDW_SQL_BIT:
            // to_string promotes the small integer to int, so a stored 1 prints as "1" and not as
            // the character with code 1. The one-byte cases below rely on the same promotion.
            return std::to_string(*static_cast<const std::uint8_t*>(buffer));
        case TDW_SQL_STINYINT:
            return std::to_string(*static_cast<const std::int8_t*>(buffer));
        case TDW_SQL_SSMALLINT:
            return std::to_string(*static_cast<const std::int16_t*>(buffer));
        case TDW_SQL_SINTEGER:
            return std::to_string(*static_cast<const std::int32_t*>(buffer));
        case TDW_SQL_SBIGINT:
            return std::to_string(*static_cast<const std::int64_t*>(buffer));
        case TDW_SQL_UTINYINT:
            return std::to_string(*static_cast<const std::uint8_t*>(buffer));
        case TDW_SQL_USMALLINT:
            return std::to_string(*static_cast<const std::uint16_t*>(buffer));
        case TDW_SQL_UINTEGER:
            return std::to_string(*static_cast<const std::uint32_t*>(buffer));
        case TDW_SQL_UBIGINT:
            return std::to_string(*static_cast<const std::uint64_t*>(buffer));
        case TDW_SQL_REAL:
            // %g keeps six significant digits and drops trailing zeros: 0.5 prints as "0.5",
            // 1234567 as "1.23457e+06". Expected texts must use this rounded form, here and for
            // doubles.
            std::snprintf(text, sizeof(text), "%g", *static_cast<const float*>(buffer));
            return text;
        case TDW_SQL_FLOAT:
        case TDW_SQL_DOUBLE:
            std::snprintf(text, sizeof(text), "%g", *static_cast<const double*>(buffer));
            return text;
        case TDW_SQL_DECIMAL:
        {
            std::int32_t length = 0;
            char* digits = static_cast<const TDWExactNumericType*>(buffer)->ToCharArray(length, true);
            // The owner frees the array on return, after the string has copied its characters. Its
            // size is one more than the length that ToCharArray reported.
            AutoArrayPtr<char> owner(digits, static_cast<std::uint64_t>(length) + 1);
            return std::string(digits, length);
        }
        case TDW_SQL_TYPE_DATE:
        {
            const TDWDate& date = *static_cast<const TDWDate*>(buffer);
            // Month and day are padded to two digits, so 7 March 2024 gives "2024-03-07".
            std::snprintf(text, sizeof(text), "%04d-%02u-%02u", date.Year, date.Month, date.Day);
            return text;
        }
        case TDW_SQL_TYPE_TIMESTAMP:
        {
            const TDWTimestamp& ts = *static_cast<const TDWTimestamp*>(buffer);
            // The fraction is padded on the left to nine digits and is printed even when zero:
            // 5000000 gives ".005000000", 0 gives ".000000000".
            std::snprintf(text, sizeof(text), "%04d-%02u-%02u %02u:%02u:%02u.%09u", ts.Year, ts.Month, ts.Day,
                          ts.Hour, ts.Minute, ts.Second, ts.Fraction);
            return text;
        }
        default:
            // A type without a case above yields a marker instead of an exception, so it shows up
            // as a mismatch in the comparison.
            return "?";
    }
}

// Columns count from 0. The result must already stand on a row, because this function does not
// move it; a fresh value is made for each cell, so nothing carries over from the previous one.
inline std::string CellText(Orlek::DSI::IResult& in_result, std::uint16_t in_column)
{
    Orlek::Support::AutoPtr<Orlek::Support::SqlData> value = NewValue(in_result, in_column);
    in_result.RetrieveData(in_column, value.Get(), 0, -1);
    return RenderValue(*value);
}

// Every remaining row, each cell as text.
inline std::vector<std::vector<std::string>> ReadRows(Orlek::DSI::IResult& in_result)
{
    std::vector<std::vector<std::string>> rows;
    const std::uint16_t columns = in_result.GetSelectColumns()->GetColumnCount();
    // Move comes before the first read, so the row the result already stands on is not included.
    // Afterwards the result is exhausted.
    while (in_result.Move(Orlek::DSI::DSI_DIR_NEXT, 0))
    {
        std::vector<std::string> row;
        for (std::uint16_t c = 0; c < columns; ++c)
        {
            row.push_back(CellText(in_result, c));
        }
        rows.push_back(row);
    }
    return rows;
}
// Appends the first column of every remaining row; what was read before a
// fetch throws stays in io_values.
inline void ReadFirstColumn(Orlek::DSI::IResult& io_result, std::vector<std::string>& io_values)
{
    while (io_result.Move(Orlek::DSI::DSI_DIR_NEXT, 0))
    {
        // The cell is read in full before push_back runs, so a throwing fetch adds no partial
        // entry. Values already in the vector are kept and new ones follow them.
        io_values.push_back(CellText(io_result, 0));
    }
}

// The first column of every remaining row.
inline std::vector<std::string> FirstColumn(Orlek::DSI::IResult& io_result)
{
    // The vector is local, so an exception loses what was read; a test that needs the partial rows
    // calls ReadFirstColumn instead.
    std::vector<std::string> values;
    ReadFirstColumn(io_result, values);
    return values;
}

// "1" to the count, as the numbers table's first rows print.
inline std::vector<std::string> Numbers(int in_count)
{
    std::vector<std::string> numbers;
    // Counting starts at 1: a count of 3 gives "1", "2", "3", and a count of 0 or less gives an
    // empty list.
    for (int i = 1; i <= in_count; ++i)
    {
        numbers.push_back(std::to_string(i));
    }
    return numbers;
}
}  // namespace DiveroTest

// Column-wise rowset buffers and the value checksum that the fetch client and the floor share.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Bench
{
    // The C type a column lands in, chosen from its SQL type the same way on both sides.
    enum class CKind
    {
        BIGINT,
        INTEGER,
        SMALLINT,
        TINYINT,
        BIT,
        DOUBLE,
        REAL,
        CHAR,
        DATE,
        TIMESTAMP
    };

    // One result column: m_width bytes per row, laid end to end in m_data, with one indicator per
    // row beside them. Set m_kind before calling Allocate, which derives the width from it and
    // sizes both vectors.
    struct Column
    {
        CKind m_kind = CKind::CHAR;
        SQLLEN m_width = 0;
        std::vector<unsigned char> m_data;
        // SQL_NULL_DATA marks a null cell; for other cells the driver stores a length here.
        std::vector<SQLLEN> m_indicators;

        SQLSMALLINT CType() const;
        void Allocate(std::size_t in_rows);
        // Row 3 of an INTEGER column starts at byte 12, 3 * 4. The row is not checked against what
        // Allocate was given.
        unsigned char* At(std::size_t in_row) { return m_data.data() + in_row * m_width; }
        const unsigned char* At(std::size_t in_row) const { return m_data.data() + in_row * m_width; }
    };

    // Text cells wider than this are cut on both sides alike.
    constexpr SQLLEN TEXT_ROOM = 256;

    // Each size must match the C type that CType names for the same kind, because a driver writes
    // fixed-size types whole without looking at the buffer length.
    inline SQLLEN WidthOf(CKind in_kind)
    {
        switch (in_kind)
        {
            case CKind::BIGINT: return sizeof(SQLBIGINT);
            case CKind::INTEGER: return sizeof(SQLINTEGER);
            case CKind::SMALLINT: return sizeof(SQLSMALLINT);
            case CKind::TINYINT: return sizeof(SQLSCHAR);
            case CKind::BIT: return sizeof(SQLCHAR);
            case CKind::DOUBLE: return sizeof(SQLDOUBLE);
            case CKind::REAL: return sizeof(SQLREAL);
            case CKind::DATE: return sizeof(SQL_DATE_STRUCT);
            case CKind::TIMESTAMP: return sizeof(SQL_TIMESTAMP_STRUCT);
            case CKind::CHAR: break;
        }
        // Text gets 256 bytes including the terminator, so at most 255 bytes of it are kept.
        return TEXT_ROOM;
    }

    // Keep the cases in step with WidthOf: a kind missing from either switch is treated there as
    // text.
    inline SQLSMALLINT Column::CType() const
    {
        switch (m_kind)
        {
            case CKind::BIGINT: return SQL_C_SBIGINT;
            case CKind::INTEGER: return SQL_C_SLONG;
            case CKind::SMALLINT: return SQL_C_SSHORT;
            case CKind::TINYINT: return SQL_C_STINYINT;
            case CKind::BIT: return SQL_C_BIT;
            case CKind::DOUBLE: return SQL_C_DOUBLE;
            case CKind::REAL: return SQL_C_FLOAT;
            case CKind::DATE: return SQL_C_TYPE_DATE;
            case CKind::TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
            case CKind::CHAR: break;
        }
        return SQL_C_CHAR;
    }

    // Run this before binding, since resizing may move the buffers a driver was told to write to.
    // A CHAR column of 1000 rows takes 256000 bytes of cells and 1000 indicators.
    inline void Column::Allocate(std::size_t in_rows)
    {
        m_width = WidthOf(m_kind);
        m_data.assign(in_rows * m_width, 0);
        m_indicators.assign(in_rows, 0);
    }

    // What an ODBC driver reports, folded onto the C kinds.
    inline CKind KindOfSqlType(SQLSMALLINT in_sqlType)
    {
        switch (in_sqlType)
        {
            case SQL_BIGINT: return CKind::BIGINT;
            case SQL_INTEGER: return CKind::INTEGER;
            case SQL_SMALLINT: return CKind::SMALLINT;
            case SQL_TINYINT: return CKind::TINYINT;
            case SQL_BIT: return CKind::BIT;
            case SQL_DOUBLE:
            // ODBC's SQL_FLOAT is double precision, so it belongs here and not with SQL_REAL.
            // Exact decimals are read as doubles too, matching what KindOfServiceType does with
            // "decimal".
            case SQL_FLOAT:
            case SQL_DECIMAL:
            case SQL_NUMERIC: return CKind::DOUBLE;
            case SQL_REAL: return CKind::REAL;
            // Dates and timestamps each have an ODBC 3 code and an older ODBC 2 code; both lead to
            // the same struct.
            case SQL_TYPE_DATE:
            case SQL_DATE: return CKind::DATE;
            case SQL_TYPE_TIMESTAMP:
            case SQL_TIMESTAMP: return CKind::TIMESTAMP;
            default: return CKind::CHAR;
        }
    }

    // What the service's column information names, folded onto the same kinds.
    inline CKind KindOfServiceType(const std::string& in_type)
    {
        // The comparisons are exact and case-sensitive; a name not listed, such as "varchar", ends
        // up as CHAR.
        if (in_type == "bigint") return CKind::BIGINT;
        if (in_type == "integer" || in_type == "int") return CKind::INTEGER;
        if (in_type == "smallint") return CKind::SMALLINT;
        if (in_type == "tinyint") return CKind::TINYINT;
        if (in_type == "boolean") return CKind::BIT;
        if (in_type == "double" || in_type == "decimal") return CKind::DOUBLE;
        // Here "float" means single precision, unlike SQL_FLOAT in KindOfSqlType.
        if (in_type == "float" || in_type == "real") return CKind::REAL;
        if (in_type == "date") return CKind::DATE;
        if (in_type == "timestamp") return CKind::TIMESTAMP;
        return CKind::CHAR;
    }

    // Order-independent within a row set, so a driver that reorders nothing but skips or
    // mangles a cell changes it; integers wrap modulo 2^64 on both sides and in the runner.
    inline std::uint64_t CellChecksum(const Column& in_column, std::size_t in_row)
    {
        SQLLEN indicator = in_column.m_indicators[in_row];
        if (SQL_NULL_DATA == indicator)
        {
            // A null adds a fixed value, and its cell is not read because the bytes may still hold
            // an earlier row's data.
            return 7;
        }
        const unsigned char* cell = in_column.At(in_row);
        switch (in_column.m_kind)
        {
            // The cell is a plain byte address, so memcpy is used to read it without alignment or
            // aliasing trouble.
            case CKind::BIGINT: { SQLBIGINT v; std::memcpy(&v, cell, sizeof v); return static_cast<std::uint64_t>(v); }
            // Going through int64 extends the sign, so -1 adds 2^64 - 1 whether the column is a
            // BIGINT, an INTEGER or a SMALLINT.
            case CKind::INTEGER: { SQLINTEGER v; std::memcpy(&v, cell, sizeof v); return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }
            case CKind::SMALLINT: { SQLSMALLINT v; std::memcpy(&v, cell, sizeof v); return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }
            case CKind::TINYINT: return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<signed char>(cell[0])));
            case CKind::BIT: return cell[0];
            // Two decimals are kept and the rest is cut toward zero: 12.345 becomes 1234.
            case CKind::DOUBLE: { SQLDOUBLE v; std::memcpy(&v, cell, sizeof v); return static_cast<std::uint64_t>(static_cast<std::int64_t>(v * 100.0)); }
            case CKind::REAL: { SQLREAL v; std::memcpy(&v, cell, sizeof v); return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<double>(v) * 100.0)); }
            case CKind::DATE:
            {
                SQL_DATE_STRUCT d; std::memcpy(&d, cell, sizeof d);
                // 2024-03-15 becomes 20240315.
                return static_cast<std::uint64_t>(d.year * 10000 + d.month * 100 + d.day);
            }
            case CKind::TIMESTAMP:
            {
                SQL_TIMESTAMP_STRUCT t; std::memcpy(&t, cell, sizeof t);
                std::uint64_t day = static_cast<std::uint64_t>(t.year * 10000 + t.month * 100 + t.day);
                // 2024-03-15 10:20:30 becomes 20240315102030. The fraction is in nanoseconds, so
                // the division leaves whole milliseconds, which are added to that number.
                return day * 1000000ULL + t.hour * 10000ULL + t.minute * 100ULL + t.second + t.fraction / 1000000ULL;
            }
            case CKind::CHAR: break;
        }
        // FNV-1a over the bytes held, so a cut or shifted text shows.
        std::uint64_t hash = 1469598103934665603ULL;
        // The length comes from the terminator, not the indicator: for a cut text the indicator
        // can report the full length, which is more than the cell holds.
        std::size_t held = std::strlen(reinterpret_cast<const char*>(cell));
        for (std::size_t i = 0; i < held; ++i)
        {
            hash = (hash ^ cell[i]) * 1099511628211ULL;
        }
        return hash;
    }

    // Pass the number of rows really fetched, as later rows may be stale. Being a plain sum, the
    // total is the same whether rows arrive one by one or a thousand at a time.
    inline std::uint64_t RowsetChecksum(const std::vector<Column>& in_columns, std::size_t in_rows)
    {
        std::uint64_t sum = 0;
        for (const Column& column : in_columns)
        {
            for (std::size_t row = 0; row < in_rows; ++row)
            {
                sum += CellChecksum(column, row);
            }
        }
        return sum;
    }
}

// The floor: the least any driver must do for a streamed result, with nothing of the driver.
//
//   fetch_floor <stream file> [rowset]
//
// Reads the result stream's bytes (metadata line, header row, row lines), parses each line with
// RapidJSON's DOM and converts each cell into column-wise C buffers like bound columns, a rowset
// at a time. Prints rows, the value checksum, wall and CPU seconds as one JSON object.
#include "BenchColumns.h"
#include "BenchTiming.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace
{
    template <typename T>
    T ParseInteger(const char* in_text, std::size_t in_length)
    {
        long long value = 0;
        std::from_chars(in_text, in_text + in_length, value);
        return static_cast<T>(value);
    }

    // "YYYY-MM-DD", then for a timestamp " hh:mm:ss[.fff...]".
    void ParseDate(const char* in_text, SQLSMALLINT& out_year, SQLUSMALLINT& out_month, SQLUSMALLINT& out_day)
    {
        out_year = ParseInteger<SQLSMALLINT>(in_text, 4);
        out_month = ParseInteger<SQLUSMALLINT>(in_text + 5, 2);
        out_day = ParseInteger<SQLUSMALLINT>(in_text + 8, 2);
    }

    void ParseTimestamp(const char* in_text, std::size_t in_length, SQL_TIMESTAMP_STRUCT& out_value)
    {
        out_value = SQL_TIMESTAMP_STRUCT{};
        ParseDate(in_text, out_value.year, out_value.month, out_value.day);
        if (in_length >= 19)
        {
            out_value.hour = ParseInteger<SQLUSMALLINT>(in_text + 11, 2);
            out_value.minute = ParseInteger<SQLUSMALLINT>(in_text + 14, 2);
            out_value.second = ParseInteger<SQLUSMALLINT>(in_text + 17, 2);
        }
        SQLUINTEGER fraction = 0;
        std::size_t digits = 0;
        for (std::size_t i = 20; i < in_length && digits < 9; ++i, ++digits)
        {
            fraction = fraction * 10 + static_cast<SQLUINTEGER>(in_text[i] - '0');
        }
        for (; digits < 9; ++digits)
        {
            fraction *= 10;
        }
        out_value.fraction = (in_length > 20) ? fraction : 0;
    }

    void ConvertCell(const char* in_text, std::size_t in_length, Bench::Column& io_column, std::size_t in_row)
    {
        unsigned char* cell = io_column.At(in_row);
        SQLLEN& indicator = io_column.m_indicators[in_row];
        indicator = io_column.m_width;
        switch (io_column.m_kind)
        {
            case Bench::CKind::BIGINT: { SQLBIGINT v = ParseInteger<SQLBIGINT>(in_text, in_length); std::memcpy(cell, &v, sizeof v); return; }
            case Bench::CKind::INTEGER: { SQLINTEGER v = ParseInteger<SQLINTEGER>(in_text, in_length); std::memcpy(cell, &v, sizeof v); return; }
            case Bench::CKind::SMALLINT: { SQLSMALLINT v = ParseInteger<SQLSMALLINT>(in_text, in_length); std::memcpy(cell, &v, sizeof v); return; }
            case Bench::CKind::TINYINT: cell[0] = static_cast<unsigned char>(ParseInteger<signed char>(in_text, in_length)); return;
            case Bench::CKind::BIT: cell[0] = ('t' == in_text[0] || '1' == in_text[0]) ? 1 : 0; return;
            case Bench::CKind::DOUBLE: { SQLDOUBLE v = std::strtod(in_text, nullptr); std::memcpy(cell, &v, sizeof v); return; }
            case Bench::CKind::REAL: { SQLREAL v = std::strtof(in_text, nullptr); std::memcpy(cell, &v, sizeof v); return; }
            case Bench::CKind::DATE:
            {
                SQL_DATE_STRUCT d{};
                ParseDate(in_text, d.year, d.month, d.day);
                std::memcpy(cell, &d, sizeof d);
                return;
            }
            case Bench::CKind::TIMESTAMP:
            {
                SQL_TIMESTAMP_STRUCT t{};
                ParseTimestamp(in_text, in_length, t);
                std::memcpy(cell, &t, sizeof t);
                return;
            }
            case Bench::CKind::CHAR: break;
        }
        std::size_t held = std::min<std::size_t>(in_length, io_column.m_width - 1);
        std::memcpy(cell, in_text, held);
        cell[held] = 0;
        indicator = static_cast<SQLLEN>(in_length);
    }

    std::vector<Bench::Column> ColumnsOf(std::string_view in_metadataLine, std::size_t in_rowset)
    {
        rapidjson::Document metadata;
        metadata.Parse(in_metadataLine.data(), in_metadataLine.size());
        if (metadata.HasParseError() || !metadata.IsObject())
        {
            std::fprintf(stderr, "the stream does not start with its column information\n");
            std::exit(65);
        }
        const char* key = metadata.HasMember("columnInfo") ? "columnInfo" : "ColumnInfo";
        std::vector<Bench::Column> columns;
        for (const rapidjson::Value& info : metadata[key].GetArray())
        {
            const rapidjson::Value& type = info.HasMember("type") ? info["type"] : info["Type"];
            Bench::Column column;
            column.m_kind = Bench::KindOfServiceType(type.GetString());
            column.Allocate(in_rowset);
            columns.push_back(std::move(column));
        }
        return columns;
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: fetch_floor <stream file> [rowset]\n");
        return 64;
    }
    std::size_t rowset = (argc > 2) ? std::max<std::size_t>(1, std::strtoul(argv[2], nullptr, 10)) : 1000;
    std::ifstream file(argv[1], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof())
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 66;
    }

    double cpuStart = Bench::CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    std::size_t lineStart = 0;
    auto nextLine = [&](std::string_view& out_line) {
        std::size_t end = bytes.find('\n', lineStart);
        if (std::string::npos == end)
        {
            end = bytes.size();
        }
        out_line = std::string_view(bytes).substr(lineStart, end - lineStart);
        lineStart = end + 1;
        return !out_line.empty();
    };
    std::string_view line;
    nextLine(line);
    std::vector<Bench::Column> columns = ColumnsOf(line, rowset);
    nextLine(line); // the header row

    std::uint64_t rows = 0;
    std::uint64_t checksum = 0;
    std::size_t inRowset = 0;
    rapidjson::Document document;
    while (lineStart < bytes.size() && nextLine(line) && '{' == line[0])
    {
        document.Parse(line.data(), line.size());
        const rapidjson::Value& data = document.HasMember("data") ? document["data"] : document["Data"];
        std::size_t index = 0;
        for (const rapidjson::Value& datum : data.GetArray())
        {
            if (index >= columns.size())
            {
                break;
            }
            rapidjson::Value::ConstMemberIterator value = datum.MemberBegin();
            if (value == datum.MemberEnd())
            {
                columns[index].m_indicators[inRowset] = SQL_NULL_DATA;
            }
            else
            {
                ConvertCell(value->value.GetString(), value->value.GetStringLength(), columns[index], inRowset);
            }
            ++index;
        }
        ++rows;
        if (++inRowset == rowset)
        {
            checksum += Bench::RowsetChecksum(columns, inRowset);
            inRowset = 0;
        }
    }
    checksum += Bench::RowsetChecksum(columns, inRowset);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"rows\": %llu, \"checksum\": \"%llu\", \"wall_s\": %.6f, \"cpu_s\": %.6f, \"bytes\": %zu}\n",
                static_cast<unsigned long long>(rows), static_cast<unsigned long long>(checksum), wall,
                Bench::CpuSeconds() - cpuStart, bytes.size());
    return 0;
}

// The floor: the least any driver must do for a streamed result, with nothing of the driver.
//
//   fetch_floor <stream file> dom|own-dom|sax [rowset]
//
// Reads the result stream's bytes (metadata line, header row, row lines) and converts each cell
// into column-wise C buffers like bound columns, a rowset at a time. Each row line is ended with a
// NUL where its line feed was, as a reader that finds the line feeds can do as it goes. "dom"
// parses the NUL-terminated line into a RapidJSON document (Parse of the text alone, so the parser
// finds the end itself; strings copied out of the line) over fixed pools cleared for every line;
// "own-dom" parses it into a document tree of its own (BenchJsonTree.h), a second DOM reader that
// shares no parsing code with the first; "sax" reads each line in place with RapidJSON's event
// reader, without a document, as a driver can. Numbers are read with std::from_chars (correctly
// rounded, no allocation). Prints rows, the value checksum, wall and CPU seconds, and the heap
// allocations made while the rows were read, as one JSON object.
#include "BenchColumns.h"
#include "BenchJsonTree.h"
#include "BenchTiming.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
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

    template <typename T>
    T ParseFloating(const char* in_text, std::size_t in_length)
    {
        T value = 0;
        std::from_chars(in_text, in_text + in_length, value);
        return value;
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
            case Bench::CKind::DOUBLE: { SQLDOUBLE v = ParseFloating<SQLDOUBLE>(in_text, in_length); std::memcpy(cell, &v, sizeof v); return; }
            case Bench::CKind::REAL: { SQLREAL v = ParseFloating<SQLREAL>(in_text, in_length); std::memcpy(cell, &v, sizeof v); return; }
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

    std::vector<Bench::Column> ColumnsOf(const char* in_metadataLine, std::size_t in_rowset)
    {
        rapidjson::Document metadata;
        metadata.Parse(in_metadataLine);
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

    // Rows converted into the rowset buffers, and the checksum of every full rowset.
    class Rowset
    {
    public:
        Rowset(std::vector<Bench::Column> in_columns, std::size_t in_size)
            : m_columns(std::move(in_columns)), m_size(in_size)
        {
        }

        void Convert(std::size_t in_index, const char* in_text, std::size_t in_length)
        {
            if (in_index < m_columns.size())
            {
                ConvertCell(in_text, in_length, m_columns[in_index], m_row);
            }
        }

        void SetNull(std::size_t in_index)
        {
            if (in_index < m_columns.size())
            {
                m_columns[in_index].m_indicators[m_row] = SQL_NULL_DATA;
            }
        }

        void EndRow()
        {
            ++m_rows;
            if (++m_row == m_size)
            {
                m_checksum += Bench::RowsetChecksum(m_columns, m_row);
                m_row = 0;
            }
        }

        void End()
        {
            m_checksum += Bench::RowsetChecksum(m_columns, m_row);
            m_row = 0;
        }

        std::uint64_t Rows() const { return m_rows; }
        std::uint64_t Checksum() const { return m_checksum; }

    private:
        std::vector<Bench::Column> m_columns;
        std::size_t m_size;
        std::size_t m_row = 0;
        std::uint64_t m_rows = 0;
        std::uint64_t m_checksum = 0;
    };

    // Heap allocations while the rows are read; the DOM readers are meant to make none.
    std::uint64_t g_allocations = 0;

    // The pools' fallback when a line outgrows their fixed buffers: counted, so that it shows.
    class CountingAllocator : public rapidjson::CrtAllocator
    {
    public:
        void* Malloc(std::size_t in_size)
        {
            ++g_allocations;
            return rapidjson::CrtAllocator::Malloc(in_size);
        }
        void* Realloc(void* io_block, std::size_t in_old, std::size_t in_new)
        {
            ++g_allocations;
            return rapidjson::CrtAllocator::Realloc(io_block, in_old, in_new);
        }
    };

    // The cells of a row line's "data" (or "Data") array: each one's first member when it is a
    // string, NULL otherwise.
    template <typename Cells>
    void ReadCells(const Cells& in_cells, Rowset& io_rowset)
    {
        std::size_t index = 0;
        in_cells([&](const char* in_text, std::size_t in_length) {
            if (nullptr != in_text)
            {
                io_rowset.Convert(index, in_text, in_length);
            }
            else
            {
                io_rowset.SetNull(index);
            }
            ++index;
        });
        io_rowset.EndRow();
    }

    // Values and the parse stack live in pools over fixed buffers, both cleared before each line,
    // and large enough for any row line of the benchmark's tables.
    class DomLines
    {
        using Pool = rapidjson::MemoryPoolAllocator<CountingAllocator>;
        using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, Pool, Pool>;

    public:
        void Read(const char* in_line, Rowset& io_rowset)
        {
            m_document.SetNull();
            m_values.Clear();
            m_stack.Clear();
            m_document.Parse(in_line);
            if (m_document.HasParseError() || !m_document.IsObject())
            {
                return;
            }
            Document::ConstMemberIterator data = m_document.FindMember("data");
            if (data == m_document.MemberEnd())
            {
                data = m_document.FindMember("Data");
            }
            if (data == m_document.MemberEnd() || !data->value.IsArray())
            {
                return;
            }
            ReadCells([&](auto in_cell) {
                for (const Document::ValueType& datum : data->value.GetArray())
                {
                    const Document::ValueType* value = nullptr;
                    if (datum.IsObject() && datum.MemberBegin() != datum.MemberEnd())
                    {
                        value = &datum.MemberBegin()->value;
                    }
                    if (nullptr != value && value->IsString())
                    {
                        in_cell(value->GetString(), value->GetStringLength());
                    }
                    else
                    {
                        in_cell(nullptr, 0);
                    }
                }
            }, io_rowset);
        }

    private:
        static constexpr std::size_t VALUE_BYTES = 256 * 1024;
        static constexpr std::size_t STACK_BYTES = 64 * 1024;
        std::vector<char> m_valueBuffer = std::vector<char>(VALUE_BYTES);
        std::vector<char> m_stackBuffer = std::vector<char>(STACK_BYTES);
        Pool m_values{m_valueBuffer.data(), m_valueBuffer.size()};
        Pool m_stack{m_stackBuffer.data(), m_stackBuffer.size()};
        Document m_document{&m_values, 1024, &m_stack};
    };

    // The same reading over the tree of BenchJsonTree.h.
    class OwnDomLines
    {
    public:
        void Read(const char* in_line, Rowset& io_rowset)
        {
            using Tree = Bench::JsonTree;
            const Tree::Node* root = m_tree.Parse(in_line);
            if (nullptr == root || Tree::Kind::OBJECT != root->m_kind)
            {
                return;
            }
            const Tree::Node* data = m_tree.Member(*root, "data");
            if (nullptr == data)
            {
                data = m_tree.Member(*root, "Data");
            }
            if (nullptr == data || Tree::Kind::ARRAY != data->m_kind)
            {
                return;
            }
            ReadCells([&](auto in_cell) {
                for (std::uint32_t i = 0; i < data->m_length; ++i)
                {
                    const Tree::Node& cell = m_tree.Child(*data, i);
                    const Tree::Node* value = nullptr;
                    if (Tree::Kind::OBJECT == cell.m_kind && 0 < cell.m_length)
                    {
                        value = &m_tree.Child(cell, 1);
                    }
                    if (nullptr != value && Tree::Kind::STRING == value->m_kind)
                    {
                        in_cell(value->m_text, value->m_length);
                    }
                    else
                    {
                        in_cell(nullptr, 0);
                    }
                }
            }, io_rowset);
        }

    private:
        Bench::JsonTree m_tree{16 * 1024, 256 * 1024};
    };

    bool IsName(const char* in_text, rapidjson::SizeType in_length, const char* in_lower, const char* in_upper)
    {
        std::size_t length = std::strlen(in_lower);
        return in_length == length && (0 == std::memcmp(in_text, in_lower, length) ||
                                       0 == std::memcmp(in_text, in_upper, length));
    }

    // The cells of one row line as the reader meets them: top object, "data" array, one object
    // per cell whose "varCharValue" string is the value (no such member: NULL).
    class RowHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RowHandler>
    {
    public:
        explicit RowHandler(Rowset& io_rowset) : m_rowset(io_rowset) {}

        bool Default() { m_isValueNext = false; return true; }

        bool Key(const char* in_text, rapidjson::SizeType in_length, bool)
        {
            if (1 == m_depth)
            {
                m_isDataNext = IsName(in_text, in_length, "data", "Data");
            }
            else if (3 == m_depth && m_isInData)
            {
                m_isValueNext = IsName(in_text, in_length, "varCharValue", "VarCharValue");
            }
            return true;
        }

        bool String(const char* in_text, rapidjson::SizeType in_length, bool)
        {
            if (3 == m_depth && m_isValueNext && !m_isCellFound)
            {
                m_rowset.Convert(m_index, in_text, in_length);
                m_isCellFound = true;
            }
            m_isValueNext = false;
            return true;
        }

        bool StartObject()
        {
            if (2 == m_depth)
            {
                m_isCellFound = false;
            }
            ++m_depth;
            m_isValueNext = false;
            return true;
        }

        bool EndObject(rapidjson::SizeType)
        {
            if (3 == m_depth && m_isInData)
            {
                if (!m_isCellFound)
                {
                    m_rowset.SetNull(m_index);
                }
                ++m_index;
            }
            --m_depth;
            return true;
        }

        bool StartArray()
        {
            m_isValueNext = false;
            m_isInData = (1 == m_depth) && m_isDataNext;
            m_isDataSeen = m_isDataSeen || m_isInData;
            ++m_depth;
            return true;
        }

        bool EndArray(rapidjson::SizeType)
        {
            --m_depth;
            m_isInData = false;
            return true;
        }

        bool IsRow() const { return m_isDataSeen; }

    private:
        Rowset& m_rowset;
        int m_depth = 0;
        std::size_t m_index = 0;
        bool m_isDataNext = false;
        bool m_isInData = false;
        bool m_isDataSeen = false;
        bool m_isValueNext = false;
        bool m_isCellFound = false;
    };

    // In place (strings are decoded into the line's own bytes), stopping after the line's object,
    // and iterative, as a reader of lines from a service must be.
    class SaxLines
    {
    public:
        void Read(char* io_line, Rowset& io_rowset)
        {
            rapidjson::InsituStringStream stream(io_line);
            RowHandler handler(io_rowset);
            constexpr unsigned FLAGS =
                rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag;
            if (!m_reader.Parse<FLAGS>(stream, handler).IsError() && handler.IsRow())
            {
                io_rowset.EndRow();
            }
        }

    private:
        rapidjson::Reader m_reader;
    };
}

int main(int argc, char** argv)
{
    std::string mode = (argc > 2) ? argv[2] : "";
    if (argc < 3 || ("dom" != mode && "own-dom" != mode && "sax" != mode))
    {
        std::fprintf(stderr, "usage: fetch_floor <stream file> dom|own-dom|sax [rowset]\n");
        return 64;
    }
    std::size_t rowsetSize = (argc > 3) ? std::max<std::size_t>(1, std::strtoul(argv[3], nullptr, 10)) : 1000;
    std::ifstream file(argv[1], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof())
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 66;
    }
    DomLines dom;
    OwnDomLines ownDom;
    SaxLines sax;

    double cpuStart = Bench::CpuSeconds();
    auto start = std::chrono::steady_clock::now();
    std::size_t lineStart = 0;
    // The next line, NUL-terminated where its line feed was; false at the end or an empty line.
    auto nextLine = [&](char*& out_line) {
        if (lineStart >= bytes.size())
        {
            return false;
        }
        std::size_t end = bytes.find('\n', lineStart);
        if (std::string::npos == end)
        {
            end = bytes.size();
        }
        bytes[end] = '\0';   // the string's own terminator when there is no line feed
        out_line = &bytes[lineStart];
        lineStart = end + 1;
        return '\0' != out_line[0];
    };
    char* line = nullptr;
    nextLine(line);
    Rowset rowset(ColumnsOf(line, rowsetSize), rowsetSize);
    nextLine(line); // the header row

    g_allocations = 0;
    while (nextLine(line) && '{' == line[0])
    {
        if ("dom" == mode)
        {
            dom.Read(line, rowset);
        }
        else if ("own-dom" == mode)
        {
            ownDom.Read(line, rowset);
        }
        else
        {
            sax.Read(line, rowset);
        }
    }
    rowset.End();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"rows\": %llu, \"checksum\": \"%llu\", \"wall_s\": %.6f, \"cpu_s\": %.6f, \"bytes\": %zu, "
                "\"allocations\": %llu}\n",
                static_cast<unsigned long long>(rowset.Rows()), static_cast<unsigned long long>(rowset.Checksum()),
                wall, Bench::CpuSeconds() - cpuStart, bytes.size(), static_cast<unsigned long long>(g_allocations));
    return 0;
}

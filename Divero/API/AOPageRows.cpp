// The rows of a result page read in place by RapidJSON's event reader, without a tree of the page.
#include "Divero/API/AOPageRows.h"

#include "Divero/Model/AOJsonInPlace.h"

#include <rapidjson/reader.h>

#include <cstring>

namespace Orlek
{
namespace Divero
{
namespace
{
// The flags the model's reader parses an answer with, so that a page reads here exactly when it reads
// there; in place, so that the values are decoded into the page's own bytes.
const unsigned PAGE_PARSE_FLAGS =
    rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;

// The model refuses a text that nests deeper.
const int MAXIMUM_DEPTH = 512;

// A number of at most this many characters and without an exponent is read by the model whatever it is.
const rapidjson::SizeType PLAIN_NUMBER_LENGTH = 18;

// The members of a row and of a datum come in lower- and upper-camel spelling.
template <std::size_t LENGTH>
bool IsNamed(const char* in_text, rapidjson::SizeType in_length, const char (&in_name)[LENGTH])
{
    return IsName(in_text, in_length, in_name, LENGTH - 1);
}

// What the first member of a name held, as far as the row's reading cares.
enum class Held
{
    ABSENT,
    NULL_VALUE,
    ARRAY,
    TEXT,
    OTHER
};

// Which member the value after a name belongs to.
enum class Target
{
    NONE,
    RESULT_SET,
    ROWS,
    LOWER_DATA,
    UPPER_DATA,
    LOWER_VALUE,
    UPPER_VALUE
};

// Depths of the containers on the rows' path: the top object is at depth 1.
const int RESULT_SET_DEPTH = 2;
const int ROWS_DEPTH = 3;
const int ROW_DEPTH = 4;
const int DATA_DEPTH = 5;
const int DATUM_DEPTH = 6;

// Collects the rows while the page is read, keeping only the values that member lookups in a tree would
// find. A row's "Data" values are collected while it has no "data" array, and dropped again when one comes.
class PageRowsHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PageRowsHandler>
{
public:
    PageRowsHandler(rapidjson::InsituStringStream& in_stream, std::vector<AOCell>& io_values,
                    std::vector<std::size_t>& io_rowStarts)
        : m_stream(in_stream), m_values(io_values), m_rowStarts(io_rowStarts)
    {
    }

    // Where the rows' array begins: the offset of its bracket; npos when the page has none.
    std::size_t RowsOffset() const { return m_rowsOffset; }

    bool Null() { return Scalar(Held::NULL_VALUE, AOCell{nullptr, 0}); }
    bool Default() { return Scalar(Held::OTHER, AOCell{nullptr, 0}); }
    bool String(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        return Scalar(Held::TEXT, AOCell{in_text, in_length});
    }

    bool RawNumber(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        // Any other number the model reads through a slower way that may refuse it.
        if ((PLAIN_NUMBER_LENGTH < in_length) || (nullptr != std::memchr(in_text, 'e', in_length)) ||
            (nullptr != std::memchr(in_text, 'E', in_length)))
        {
            return false;
        }
        return Default();
    }

    bool Key(const char* in_text, rapidjson::SizeType in_length, bool)
    {
        m_target = TargetOf(in_text, in_length);
        return true;
    }

    bool StartObject()
    {
        const Target target = TakeTarget();
        if (Target::RESULT_SET == target)
        {
            m_isResultSetSeen = true;
            m_isInResultSet = true;
        }
        else if (IsRowsElement())
        {
            m_isInRow = true;
            m_rowFirst = m_values.size();
            m_lowerData = Held::ABSENT;
            m_upperData = Held::ABSENT;
        }
        else if (IsDataElement())
        {
            m_isInDatum = true;
            m_lowerValue = Held::ABSENT;
            m_upperValue = Held::ABSENT;
        }
        else
        {
            Member(target, Held::OTHER, AOCell{nullptr, 0});
        }
        return Enter();
    }

    bool EndObject(rapidjson::SizeType)
    {
        --m_depth;
        if ((DATA_DEPTH == m_depth) && m_isInDatum)
        {
            m_isInDatum = false;
            m_values.push_back(DatumValue());
        }
        else if ((ROWS_DEPTH == m_depth) && m_isInRow)
        {
            m_isInRow = false;
            m_rowStarts.push_back(m_values.size());
        }
        else if ((1 == m_depth) && m_isInResultSet)
        {
            m_isInResultSet = false;
        }
        return true;
    }

    bool StartArray()
    {
        const Target target = TakeTarget();
        if (Target::ROWS == target)
        {
            m_isRowsSeen = true;
            m_isInRows = true;
            // The iterative reader calls this before it takes the bracket.
            m_rowsOffset = m_stream.Tell();
        }
        else if ((Target::LOWER_DATA == target) || (Target::UPPER_DATA == target))
        {
            StartData(Target::LOWER_DATA == target);
        }
        else
        {
            Element();
            Member(target, Held::OTHER, AOCell{nullptr, 0});
        }
        return Enter();
    }

    bool EndArray(rapidjson::SizeType)
    {
        --m_depth;
        if ((ROW_DEPTH == m_depth) && m_isCollecting)
        {
            m_isCollecting = false;
        }
        else if ((RESULT_SET_DEPTH == m_depth) && m_isInRows)
        {
            m_isInRows = false;
        }
        return true;
    }

private:
    Target TargetOf(const char* in_text, rapidjson::SizeType in_length) const
    {
        if (1 == m_depth)
        {
            return (!m_isResultSetSeen && IsNamed(in_text, in_length, "ResultSet")) ? Target::RESULT_SET
                                                                                    : Target::NONE;
        }
        if ((RESULT_SET_DEPTH == m_depth) && m_isInResultSet)
        {
            return (!m_isRowsSeen && IsNamed(in_text, in_length, "Rows")) ? Target::ROWS : Target::NONE;
        }
        if ((ROW_DEPTH == m_depth) && m_isInRow)
        {
            if ((Held::ABSENT == m_lowerData) && IsNamed(in_text, in_length, "data"))
            {
                return Target::LOWER_DATA;
            }
            return ((Held::ABSENT == m_upperData) && IsNamed(in_text, in_length, "Data")) ? Target::UPPER_DATA
                                                                                          : Target::NONE;
        }
        if ((DATUM_DEPTH == m_depth) && m_isInDatum)
        {
            if ((Held::ABSENT == m_lowerValue) && IsNamed(in_text, in_length, "varCharValue"))
            {
                return Target::LOWER_VALUE;
            }
            return ((Held::ABSENT == m_upperValue) && IsNamed(in_text, in_length, "VarCharValue"))
                       ? Target::UPPER_VALUE
                       : Target::NONE;
        }
        return Target::NONE;
    }

    // The member a value belongs to is known only up to the value.
    Target TakeTarget()
    {
        const Target target = m_target;
        m_target = Target::NONE;
        return target;
    }

    bool Enter() { return MAXIMUM_DEPTH >= ++m_depth; }

    bool IsRowsElement() const { return (ROWS_DEPTH == m_depth) && m_isInRows; }
    bool IsDataElement() const { return (DATA_DEPTH == m_depth) && m_isCollecting; }

    bool Scalar(Held in_held, const AOCell& in_value)
    {
        Element();
        Member(TakeTarget(), in_held, in_value);
        return true;
    }

    // A value, or an array, as an element of the rows or of the collected data: a row without values,
    // a NULL value.
    void Element()
    {
        if (IsRowsElement())
        {
            m_rowStarts.push_back(m_values.size());
        }
        else if (IsDataElement())
        {
            m_values.push_back(AOCell{nullptr, 0});
        }
    }

    // A value that is not a container the reading enters, as the member it belongs to.
    void Member(Target in_target, Held in_held, const AOCell& in_value)
    {
        switch (in_target)
        {
            case Target::RESULT_SET:
                m_isResultSetSeen = true;
                break;
            case Target::ROWS:
                m_isRowsSeen = true;
                break;
            case Target::LOWER_DATA:
                m_lowerData = in_held;
                if (Held::NULL_VALUE != in_held)
                {
                    // A "data" that is there but not an array leaves the row without values.
                    m_values.resize(m_rowFirst);
                }
                break;
            case Target::UPPER_DATA:
                m_upperData = in_held;
                break;
            case Target::LOWER_VALUE:
                m_lowerValue = in_held;
                m_lowerText = in_value;
                break;
            case Target::UPPER_VALUE:
                m_upperValue = in_held;
                m_upperText = in_value;
                break;
            case Target::NONE:
                break;
        }
    }

    void StartData(bool in_isLower)
    {
        (in_isLower ? m_lowerData : m_upperData) = Held::ARRAY;
        if (in_isLower)
        {
            m_values.resize(m_rowFirst);
        }
        // "data" wins over "Data" wherever it stands, unless it is null.
        m_isCollecting = in_isLower || (Held::ABSENT == m_lowerData) || (Held::NULL_VALUE == m_lowerData);
    }

    AOCell DatumValue() const
    {
        const bool isLower = (Held::ABSENT != m_lowerValue) && (Held::NULL_VALUE != m_lowerValue);
        const Held held = isLower ? m_lowerValue : m_upperValue;
        if (Held::TEXT == held)
        {
            return isLower ? m_lowerText : m_upperText;
        }
        return (Held::OTHER == held) ? AOCell{"", 0} : AOCell{nullptr, 0};
    }

    // Read only for where the reader is; its Tell is not const.
    rapidjson::InsituStringStream& m_stream;
    std::vector<AOCell>& m_values;
    std::vector<std::size_t>& m_rowStarts;
    int m_depth = 0;
    Target m_target = Target::NONE;
    bool m_isResultSetSeen = false;
    bool m_isInResultSet = false;
    bool m_isRowsSeen = false;
    bool m_isInRows = false;
    std::size_t m_rowsOffset = std::string::npos;
    bool m_isInRow = false;
    std::size_t m_rowFirst = 0;
    Held m_lowerData = Held::ABSENT;
    Held m_upperData = Held::ABSENT;
    bool m_isCollecting = false;
    bool m_isInDatum = false;
    Held m_lowerValue = Held::ABSENT;
    Held m_upperValue = Held::ABSENT;
    AOCell m_lowerText{nullptr, 0};
    AOCell m_upperText{nullptr, 0};
};

// Reads io_text in place; false when the model's reader is to decide. On true, out_rowsOffset is where the
// rows' array begins in the text (npos for none).
bool ReadInPlace(std::string& io_text, std::vector<AOCell>& io_values, std::vector<std::size_t>& io_rowStarts,
                 std::size_t& out_rowsOffset)
{
    const std::size_t start = JsonStart(io_text.data(), io_text.size());
    rapidjson::InsituStringStream stream(&io_text[start]);
    PageRowsHandler handler(stream, io_values, io_rowStarts);
    rapidjson::Reader reader;
    if (reader.Parse<PAGE_PARSE_FLAGS>(stream, handler).IsError())
    {
        return false;
    }
    out_rowsOffset =
        (std::string::npos == handler.RowsOffset()) ? std::string::npos : start + handler.RowsOffset();
    // The reader stops at a NUL byte; the model's depth check reads on beyond it.
    return (start + stream.Tell()) == io_text.size();
}

// The member that holds the rows, as the service writes it.
const char ROWS_MEMBER[] = "\"Rows\":[";
const std::size_t ROWS_MEMBER_LENGTH = sizeof(ROWS_MEMBER) - 1;

// The service writes every row of a page in the plain form the stream's row lines have. Those rows are
// scanned as plain text, and only the rest of the page goes through the event reader, which must then
// find the rows' array exactly where the scanned rows were. The scan writes nothing, so its values point
// into the page itself. False for any other page.
bool ReadPlainRows(const std::string& in_page, AOPageText& io_text, std::vector<AOCell>& io_values,
                   std::vector<std::size_t>& io_rowStarts)
{
    const std::string& text = in_page;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* const member =
        static_cast<const char*>(memmem(begin, text.size(), ROWS_MEMBER, ROWS_MEMBER_LENGTH));
    if (nullptr == member)
    {
        return false;
    }
    const char* const rowsBegin = member + ROWS_MEMBER_LENGTH;
    const char* at = rowsBegin;
    if ((at < end) && (']' != *at))
    {
        for (;;)
        {
            at = ReadPlainRow(at, end, io_values);
            if (nullptr == at)
            {
                return false;
            }
            io_rowStarts.push_back(io_values.size());
            if ((at < end) && (',' == *at))
            {
                ++at;
                continue;
            }
            if ((at < end) && (']' == *at))
            {
                break;
            }
            return false;
        }
    }
    const std::size_t rowsOffset = static_cast<std::size_t>(rowsBegin - 1 - begin);
    io_text.m_rest.assign(begin, rowsBegin);
    io_text.m_rest.append(at, end);
    const std::size_t rowCount = io_rowStarts.size();
    std::size_t foundOffset = std::string::npos;
    // Only where the scanned rows were is the rest's array of rows empty.
    if (!ReadInPlace(io_text.m_rest, io_values, io_rowStarts, foundOffset) || (rowsOffset != foundOffset) ||
        (rowCount != io_rowStarts.size()))
    {
        return false;
    }
    return true;
}
}  // namespace

bool ReadPageRows(const std::string& in_page, AOPageText& io_text, std::vector<AOCell>& out_values,
                  std::vector<std::size_t>& out_rowStarts)
{
    out_values.clear();
    out_rowStarts.assign(1, 0);
    if (ReadPlainRows(in_page, io_text, out_values, out_rowStarts))
    {
        return true;
    }
    out_values.clear();
    out_rowStarts.assign(1, 0);
    // Only the event reader writes into the text it reads.
    io_text.m_text.assign(in_page);
    std::size_t rowsOffset = std::string::npos;
    if (ReadInPlace(io_text.m_text, out_values, out_rowStarts, rowsOffset))
    {
        return true;
    }
    out_values.clear();
    out_rowStarts.assign(1, 0);
    return false;
}
}  // namespace Divero
}  // namespace Orlek

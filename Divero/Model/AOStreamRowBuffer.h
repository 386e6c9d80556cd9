// Lines of the result stream: the metadata line, row lines kept unparsed until read, or the end marker.
#pragma once

#include "Divero/DataEngine/AOCell.h"
#include "ServiceClients/Divero/Model/DiveroShapes.h"

#include <string>
#include <vector>

namespace Orlek
{
namespace Divero
{
class AOStreamRowBuffer
{
public:
    // An empty line without metadata: the end marker.
    AOStreamRowBuffer();
    ~AOStreamRowBuffer();

    AOStreamRowBuffer(const AOStreamRowBuffer&) = delete;
    AOStreamRowBuffer& operator=(const AOStreamRowBuffer&) = delete;

    // One line, or lines each ended by a line feed (the last one's may be left out).
    std::string& GetText() { return m_text; }

    // The lines are read from this offset of the text on (from its start unless set).
    void SkipTo(std::size_t in_offset)
    {
        m_next = in_offset;
        m_isLineEndFound = true;
    }

    // Steps to the next line of the text; false when there is none left.
    bool NextLine();

    // Reads a metadata line ({"columnInfo": [...]}); false when it is not one.
    bool SetMetadataFromLine(const std::string& in_line);
    bool HasMetadata() const { return m_hasMetadata; }
    const Aws::Divero::Model::ResultSetMetadata& GetMetadata() const { return m_metadata; }

    bool IsEndMarker() const { return m_text.empty() && !m_hasMetadata; }

    // The values of the line NextLine stepped to, as a row line ("data"/"varCharValue" or
    // "Data"/"VarCharValue"), into out_values, pointing into this buffer and carried by their length
    // (the byte after a value is not its end): valid until the line is read again or the buffer
    // reused. The text is only read. A missing or non-string value is NULL; a line without such
    // an array gives none.
    void GetResultRow(std::vector<AOCell>& out_values);

    // Whether the bytes lie in memory the buffer holds: its text, or its copy of a line read by events.
    bool Holds(const char* in_bytes, std::size_t in_length) const;

private:
    // Where the line ends, and so where the next one starts, when GetResultRow has not found it by
    // reading the line.
    void FindLineEnd();

    std::string m_text;
    // The line NextLine stepped to, and where the next one starts; these two are set only once its
    // end is found.
    std::size_t m_lineStart;
    std::size_t m_lineEnd;
    std::size_t m_next;
    bool m_isLineEndFound;
    // A line the event reader reads, copied: it decodes the line's strings in place.
    std::string m_eventText;
    Aws::Divero::Model::ResultSetMetadata m_metadata;
    bool m_hasMetadata;
};

// Whether a line of the stream is a row line: a JSON object with a "data" or "Data" member.
bool IsStreamRowLine(const char* in_line, std::size_t in_length);
}  // namespace Divero
}  // namespace Orlek

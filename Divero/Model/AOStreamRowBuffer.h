// One line of the result stream: the metadata line, a row line kept unparsed until read, or the end marker.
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

    std::string& GetLine() { return m_line; }

    // Reads a metadata line ({"columnInfo": [...]}); false when it is not one.
    bool SetMetadataFromLine(const std::string& in_line);
    bool HasMetadata() const { return m_hasMetadata; }
    const Aws::Divero::Model::ResultSetMetadata& GetMetadata() const { return m_metadata; }

    bool IsEndMarker() const { return m_line.empty() && !m_hasMetadata; }

    // The values of a row line ("data"/"varCharValue" or "Data"/"VarCharValue")
    // into out_values, pointing into this buffer: valid until it is read again or reused. A
    // missing or non-string value is NULL; a line without such an array gives none.
    void GetResultRow(std::vector<AOCell>& out_values);

private:
    std::string m_line;
    Aws::Divero::Model::ResultSetMetadata m_metadata;
    bool m_hasMetadata;
};

// Whether a line of the stream is a row line: a JSON object with a "data" or "Data" member.
bool IsStreamRowLine(const std::string& in_line);
}  // namespace Divero
}  // namespace Orlek

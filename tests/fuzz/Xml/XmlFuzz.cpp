// Fuzzes the XML reader: any document is read or refused without crash, its
// tree can be walked, and any text written escaped into an element and an
// attribute reads back unchanged.
#include "AwsCore/Utils/Xml/XmlSerializer.h"
#include "fuzz/FuzzSupport.h"

using Aws::Utils::Xml::XmlDocument;
using Aws::Utils::Xml::XmlNode;
using Orlek::Fuzz::Shown;

namespace
{
// Returns the number of nodes below in_node, not counting in_node itself: a node with two
// children, one of which has a child of its own, gives 3.
std::size_t Walk(const XmlNode& in_node, std::size_t in_depth)
{
    // The root is walked at depth 1, and every child gets its own call, so childless nodes are
    // checked too.
    FUZZ_CHECK(in_depth <= 256, "a tree deeper than the reader allows");
    std::size_t count = 0;
    for (XmlNode child = in_node.FirstChild(); !child.IsNull(); child = child.NextNode())
    {
        (void)child.GetName();
        (void)child.GetText();
        (void)child.GetAttributeValue("a");
        count += 1 + Walk(child, in_depth + 1);
    }
    return count;
}

// The code point at io_pos of valid UTF-8 text, or -1.
long NextCodePoint(const std::string& in_text, std::size_t& io_pos)
{
    // Needs io_pos to be inside the text; the loop in Escape sees to that.
    const unsigned char lead = static_cast<unsigned char>(in_text[io_pos]);
    // The lead byte's top bits give the sequence length. A stray continuation byte (0x80 to 0xBF)
    // or a lead from 0xF8 up gives 0 and is refused.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (0 == length || io_pos + length > in_text.size())
    {
        return -1;
    }
    // The mask drops the length bits of the lead. For E2 82 AC the length is 3 and the mask 0x0F,
    // leaving 2; the loop then makes 0x82 and 0x20AC.
    long code = 1 == length ? lead : lead & (0x3F >> (length - 1));
    for (int i = 1; i < length; ++i)
    {
        const unsigned char next = static_cast<unsigned char>(in_text[io_pos + i]);
        if ((next >> 6) != 2)
        {
            return -1;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, the smallest code that needs that many bytes. It refuses overlong forms:
    // C0 AF decodes to 0x2F, below 0x80.
    const long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    io_pos += length;
    return (code < smallest[length] || code > 0x10FFFF) ? -1 : code;
}

// Also turns away the -1 of malformed UTF-8 and the surrogates, which NextCodePoint lets through.
bool IsXmlChar(long in_code)
{
    return 0x9 == in_code || 0xA == in_code || 0xD == in_code || (in_code >= 0x20 && in_code <= 0xD7FF) ||
           (in_code >= 0xE000 && in_code <= 0xFFFD) || (in_code >= 0x10000 && in_code <= 0x10FFFF);
}

// The text escaped for an element or attribute, or "" with false when XML cannot hold it.
bool Escape(const std::string& in_text, std::string& out_escaped)
{
    for (std::size_t pos = 0; pos < in_text.size();)
    {
        const std::size_t start = pos;
        const long code = NextCodePoint(in_text, pos);
        if (!IsXmlChar(code))
        {
            // out_escaped keeps what was appended before the bad character, so a caller must not
            // use it after false.
            return false;
        }
        switch (code)
        {
            case '&': out_escaped += "&amp;"; break;
            case '<': out_escaped += "&lt;"; break;
            case '>': out_escaped += "&gt;"; break;
            case '"': out_escaped += "&quot;"; break;
            // Tab, line feed and carriage return go out as references because an XML reader
            // normalizes the raw characters: in an attribute they become spaces, and a raw
            // carriage return in text becomes a line feed.
            case '\t': out_escaped += "&#9;"; break;
            case '\n': out_escaped += "&#10;"; break;
            case '\r': out_escaped += "&#13;"; break;
            // Copies the character's original bytes, from start to where NextCodePoint moved pos.
            default: out_escaped.append(in_text, start, pos - start);
        }
    }
    return true;
}

void CheckTextRoundTrip(const std::string& in_text)
{
    std::string escaped;
    if (!Escape(in_text, escaped))
    {
        return;
    }
    const std::string document = "<r a=\"" + escaped + "\"><e>" + escaped + "</e></r>";
    const XmlDocument parsed = XmlDocument::CreateFromXmlString(document);
    FUZZ_CHECK(parsed.WasParseSuccessful(), "\"%s\" refused: %s", Shown(document).c_str(),
               parsed.GetErrorMessage().c_str());
    const XmlNode root = parsed.GetRootElement();
    FUZZ_CHECK(root.GetAttributeValue("a") == in_text, "attribute \"%s\" read as \"%s\"", Shown(in_text).c_str(),
               Shown(root.GetAttributeValue("a")).c_str());
    FUZZ_CHECK(root.FirstChild("e").GetText() == in_text, "text \"%s\" read as \"%s\"", Shown(in_text).c_str(),
               Shown(root.FirstChild("e").GetText()).c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    const std::string text = Orlek::Fuzz::Text(in_data, in_size);
    const XmlDocument document = XmlDocument::CreateFromXmlString(text);
    if (document.WasParseSuccessful())
    {
        Walk(document.GetRootElement(), 1);
    }
    // Runs whether or not the input parsed as a document, since here it is only text to be
    // carried.
    CheckTextRoundTrip(text);
    return 0;
}

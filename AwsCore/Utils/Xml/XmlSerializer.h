// Read-only XML documents for service answers: a small element tree built with a streaming parser.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace Aws
{
namespace Utils
{
namespace Xml
{
struct XmlElement;

// One element of a parsed document; a null node stands for "not found" and answers empty values.
class XmlNode
{
public:
    XmlNode() = default;

    bool IsNull() const { return m_element == nullptr; }
    // The element's name as written, with any namespace prefix.
    std::string GetName() const;
    // The character data directly inside the element (entities resolved), without its children's text.
    std::string GetText() const;
    std::string GetAttributeValue(const std::string& in_name) const;
    bool HasChildren() const;

    XmlNode FirstChild() const;
    XmlNode FirstChild(const std::string& in_name) const;
    XmlNode NextNode() const;
    XmlNode NextNode(const std::string& in_name) const;
    bool HasNextNode() const { return !NextNode().IsNull(); }
    XmlNode Parent() const;

private:
    friend class XmlDocument;
    XmlNode(std::shared_ptr<const XmlElement> in_root, const XmlElement* in_element)
        : m_root(std::move(in_root)), m_element(in_element)
    {
    }

    // Keeps the tree alive as long as any node of it is held.
    std::shared_ptr<const XmlElement> m_root;
    const XmlElement* m_element = nullptr;
};

class XmlDocument
{
public:
    XmlDocument() = default;

    // Never throws: a malformed text gives a document whose WasParseSuccessful() is false.
    // Documents with a DOCTYPE are refused (no entity expansion), as are elements nested too deeply.
    static XmlDocument CreateFromXmlString(const std::string& in_text);

    bool WasParseSuccessful() const { return m_errorMessage.empty() && m_root != nullptr; }
    const std::string& GetErrorMessage() const { return m_errorMessage; }
    XmlNode GetRootElement() const;

private:
    std::shared_ptr<const XmlElement> m_root;
    std::string m_errorMessage;
};
}  // namespace Xml
}  // namespace Utils
}  // namespace Aws

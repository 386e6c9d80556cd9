/*
 * Builds an element tree from XML text with expat and lets nodes walk it. CreateFromXmlString
 * gives expat a ParseState, whose callbacks hang each new element below the innermost open one and
 * record the first refusal. A finished tree moves into a shared pointer held by the document and
 * by each non-null node, so the raw element pointers stay valid while one of them lives. After
 * parsing the tree is only read, until DestroyTree takes it apart.
 */
#include "AwsCore/Utils/Xml/XmlSerializer.h"

#include <expat.h>

#include <climits>
#include <vector>

namespace Aws
{
namespace Utils
{
namespace Xml
{
struct XmlElement
{
    std::string name;
    std::string text;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<XmlElement>> children;
    // Not owning, because the parent already owns this element through its children; null marks
    // the root.
    const XmlElement* parent = nullptr;
    // Position in parent->children, so that FindSibling can start right behind this element. It
    // stays correct because parsing only appends children.
    std::size_t indexInParent = 0;
};

namespace
{
constexpr std::size_t s_maximumDepth = 256;

struct ParseState
{
    XML_Parser parser = nullptr;
    std::unique_ptr<XmlElement> root;
    // The path from the root to the innermost open element. The pointers survive growth of a
    // children vector, since the elements themselves live on the heap.
    std::vector<XmlElement*> open;
    std::string error;

    // The first reason wins, as expat may still deliver a callback after a stop. XML_FALSE makes
    // the stop final, and XML_Parse then reports an error.
    void Fail(const std::string& in_reason)
    {
        if (error.empty())
        {
            error = in_reason;
        }
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL OnStart(void* in_user, const XML_Char* in_name, const XML_Char** in_attributes)
{
    auto* state = static_cast<ParseState*>(in_user);
    // The check runs before the push: 256 nested elements are accepted, and the 257th fails.
    if (state->open.size() >= s_maximumDepth)
    {
        state->Fail("XML elements are nested too deeply");
        return;
    }
    std::unique_ptr<XmlElement> element(new XmlElement);
    element->name = in_name;
    // Names and values alternate in one array that ends with a null name, hence the step of two.
    for (const XML_Char** a = in_attributes; a && a[0]; a += 2)
    {
        element->attributes[a[0]] = a[1] ? a[1] : "";
    }
    // Taken before ownership moves into the tree, which leaves the unique pointer null.
    XmlElement* raw = element.get();
    if (state->open.empty())
    {
        state->root = std::move(element);
    }
    else
    {
        XmlElement* parent = state->open.back();
        raw->parent = parent;
        raw->indexInParent = parent->children.size();
        parent->children.push_back(std::move(element));
    }
    state->open.push_back(raw);
}

void XMLCALL OnEnd(void* in_user, const XML_Char*)
{
    auto* state = static_cast<ParseState*>(in_user);
    if (!state->open.empty())
    {
        state->open.pop_back();
    }
}

void XMLCALL OnText(void* in_user, const XML_Char* in_text, int in_length)
{
    auto* state = static_cast<ParseState*>(in_user);
    if (!state->open.empty() && in_length > 0)
    {
        // Appended, not assigned: expat may split one run of text over several calls. Text around
        // a child is joined too, so <a>x<b/>y</a> gives "xy" for a.
        state->open.back()->text.append(in_text, static_cast<std::size_t>(in_length));
    }
}

void XMLCALL OnDoctype(void* in_user, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    static_cast<ParseState*>(in_user)->Fail("XML documents with a DOCTYPE are not accepted");
}

// Destroys the tree without recursion, so that no depth of nesting can exhaust the stack.
void DestroyTree(XmlElement* in_root)
{
    if (!in_root)
    {
        return;
    }
    std::vector<std::unique_ptr<XmlElement>> pending;
    for (auto& child : in_root->children)
    {
        pending.push_back(std::move(child));
    }
    in_root->children.clear();
    while (!pending.empty())
    {
        std::unique_ptr<XmlElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto& child : element->children)
        {
            pending.push_back(std::move(child));
        }
        // The children now belong to pending, so the end of this pass deletes a single element and
        // its destructor has nothing to descend into.
        element->children.clear();
    }
    delete in_root;
}

// A null in_name matches any sibling. The result is null for a null element, for the root and when
// no later sibling matches.
const XmlElement* FindSibling(const XmlElement* in_start, const std::string* in_name)
{
    if (!in_start || !in_start->parent)
    {
        return nullptr;
    }
    const auto& siblings = in_start->parent->children;
    for (std::size_t i = in_start->indexInParent + 1; i < siblings.size(); ++i)
    {
        if (!in_name || siblings[i]->name == *in_name)
        {
            return siblings[i].get();
        }
    }
    return nullptr;
}
}  // namespace

std::string XmlNode::GetName() const
{
    return m_element ? m_element->name : std::string();
}

std::string XmlNode::GetText() const
{
    return m_element ? m_element->text : std::string();
}

// A missing attribute and one with an empty value both give an empty string, so callers cannot
// tell them apart here.
std::string XmlNode::GetAttributeValue(const std::string& in_name) const
{
    if (!m_element)
    {
        return std::string();
    }
    auto found = m_element->attributes.find(in_name);
    return found == m_element->attributes.end() ? std::string() : found->second;
}

bool XmlNode::HasChildren() const
{
    return m_element && !m_element->children.empty();
}

XmlNode XmlNode::FirstChild() const
{
    if (!m_element || m_element->children.empty())
    {
        return XmlNode();
    }
    return XmlNode(m_root, m_element->children.front().get());
}

XmlNode XmlNode::FirstChild(const std::string& in_name) const
{
    if (!m_element)
    {
        return XmlNode();
    }
    for (const auto& child : m_element->children)
    {
        if (child->name == in_name)
        {
            return XmlNode(m_root, child.get());
        }
    }
    return XmlNode();
}

XmlNode XmlNode::NextNode() const
{
    const XmlElement* next = FindSibling(m_element, nullptr);
    return next ? XmlNode(m_root, next) : XmlNode();
}

XmlNode XmlNode::NextNode(const std::string& in_name) const
{
    const XmlElement* next = FindSibling(m_element, &in_name);
    return next ? XmlNode(m_root, next) : XmlNode();
}

XmlNode XmlNode::Parent() const
{
    return (m_element && m_element->parent) ? XmlNode(m_root, m_element->parent) : XmlNode();
}

XmlDocument XmlDocument::CreateFromXmlString(const std::string& in_text)
{
    XmlDocument document;
    // XML_Parse takes the length as an int, so a longer text would be cut or turned negative by
    // the cast below.
    if (in_text.size() > static_cast<std::size_t>(INT_MAX))
    {
        document.m_errorMessage = "The XML text is too large";
        return document;
    }
    ParseState state;
    state.parser = XML_ParserCreate("UTF-8");
    if (!state.parser)
    {
        document.m_errorMessage = "The XML parser could not be created";
        return document;
    }
    XML_SetUserData(state.parser, &state);
    XML_SetElementHandler(state.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(state.parser, OnText);
    XML_SetStartDoctypeDeclHandler(state.parser, OnDoctype);

    const XML_Status status =
        XML_Parse(state.parser, in_text.data(), static_cast<int>(in_text.size()), XML_TRUE);
    // A reason set by Fail is kept, as expat would only report the parse as aborted. Line and
    // error code must be read before the parser is freed.
    if (status != XML_STATUS_OK && state.error.empty())
    {
        state.error = std::string("XML parse error at line ") +
                      std::to_string(XML_GetCurrentLineNumber(state.parser)) + ": " +
                      XML_ErrorString(XML_GetErrorCode(state.parser));
    }
    XML_ParserFree(state.parser);

    if (!state.error.empty() || !state.root)
    {
        document.m_errorMessage = state.error.empty() ? "The XML text has no root element" : state.error;
        // A failed parse can leave a partial tree. It is released first so that the unique pointer
        // does not delete it recursively.
        DestroyTree(state.root.release());
        return document;
    }
    // The custom deleter matters: a plain delete would recurse through the children. The
    // const_cast is valid because the elements were created non-const.
    document.m_root = std::shared_ptr<const XmlElement>(state.root.release(), [](const XmlElement* in_root)
                                                        { DestroyTree(const_cast<XmlElement*>(in_root)); });
    return document;
}

XmlNode XmlDocument::GetRootElement() const
{
    return m_root ? XmlNode(m_root, m_root.get()) : XmlNode();
}
}  // namespace Xml
}  // namespace Utils
}  // namespace Aws

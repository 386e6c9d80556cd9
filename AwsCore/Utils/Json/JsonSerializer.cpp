/*
 * Keeps JSON as a RapidJSON document owned by JsonValue and reads it through JsonView, a bare
 * pointer to one node of that tree. Text passes a depth check and then ReadDocument; the With
 * methods set members of the root object, the As methods of JsonValue replace the root. Nested
 * values are deep-copied, because a document's nodes must live in its own allocator. Reads through
 * a view never fail: a missing member or an unsuitable type gives an empty or zero result. A view
 * owns nothing, so it must not be used after its JsonValue is destroyed or the node it points to
 * is changed.
 */
#include "AwsCore/Utils/Json/JsonSerializer.h"

#include "AwsCore/Utils/Json/JsonDocumentReader.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <istream>
#include <iterator>
#include <limits>

namespace Aws
{
namespace Utils
{
namespace Json
{
namespace
{
using Value = rapidjson::Value;

// Deeper documents are refused: writing and copying them walks the tree recursively.
constexpr int s_maximumDepth = 512;

// The pointer must be null or the address of a Value, as the cast checks nothing.
const Value* AsNode(const void* in_value)
{
    return static_cast<const Value*>(in_value);
}

// Counts open brackets in the raw text before anything is parsed, so an overly deep document is
// refused without building its tree. Brackets inside strings do not count. Malformed text may take
// the count below zero; reporting it is left to the parser.
bool ExceedsDepth(const std::string& in_text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < in_text.size(); ++i)
    {
        const char c = in_text[i];
        if (inString)
        {
            if (c == '\\')
            {
                // Skips the escaped character, so that \" does not end the string.
                ++i;
            }
            else if (c == '"')
            {
                inString = false;
            }
        }
        else if (c == '"')
        {
            inString = true;
        }
        else if (c == '{' || c == '[')
        {
            // The 512th level still passes and the 513th is refused.
            if (++depth > s_maximumDepth)
            {
                return true;
            }
        }
        else if (c == '}' || c == ']')
        {
            --depth;
        }
    }
    return false;
}

// Returns null for a null node, a node that is not an object and an absent key alike, which lets
// the getters of JsonView skip their own checks.
const Value* FindMember(const void* in_object, const std::string& in_key)
{
    const Value* node = AsNode(in_object);
    if (!node || !node->IsObject())
    {
        return nullptr;
    }
    // StringRef borrows the key's characters without copying, which is enough for the duration of
    // a lookup.
    auto found = node->FindMember(Value(rapidjson::StringRef(in_key.data(), in_key.size())));
    return found == node->MemberEnd() ? nullptr : &found->value;
}

int64_t ToInt64(const Value& in_value)
{
    if (in_value.IsInt64())
    {
        return in_value.GetInt64();
    }
    // IsInt64 has already failed, so this number is above the largest int64_t.
    if (in_value.IsUint64())
    {
        return std::numeric_limits<int64_t>::max();
    }
    if (in_value.IsNumber())
    {
        const double d = std::trunc(in_value.GetDouble());
        if (std::isnan(d))
        {
            return 0;
        }
        // The bound is 2 to the 63rd, one more than the largest int64_t, which a double cannot
        // hold exactly. Casting a double at or above it would be undefined, hence >= and not >.
        if (d >= 9.2233720368547758e18)
        {
            return std::numeric_limits<int64_t>::max();
        }
        if (d <= -9.2233720368547758e18)
        {
            return std::numeric_limits<int64_t>::min();
        }
        return static_cast<int64_t>(d);
    }
    if (in_value.IsBool())
    {
        return in_value.GetBool() ? 1 : 0;
    }
    return 0;
}

// Saturates a second time for int: with a 32-bit int, 3000000000 gives 2147483647 and not a
// wrapped negative number.
int ToInt(const Value& in_value)
{
    const int64_t v = ToInt64(in_value);
    if (v > std::numeric_limits<int>::max())
    {
        return std::numeric_limits<int>::max();
    }
    if (v < std::numeric_limits<int>::min())
    {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(v);
}
}  // namespace

struct JsonValue::Impl
{
    rapidjson::Document document;

    // A default RapidJSON document is null; starting as an object makes a new JsonValue write as
    // {}.
    Impl() { document.SetObject(); }

    // Turns any other root, such as an array set by AsArray, into an empty object. The former
    // content is lost, so a With call after such an As call starts afresh.
    Value& Object()
    {
        if (!document.IsObject())
        {
            document.SetObject();
        }
        return document;
    }

    // Replaces the value of an existing key in place, keeping its position, or appends a new
    // member. in_value must have been built with this document's allocator, as only the node is
    // moved and not the memory it refers to.
    void Set(const std::string& in_key, Value&& in_value)
    {
        Value& object = Object();
        auto found = object.FindMember(Value(rapidjson::StringRef(in_key.data(), in_key.size())));
        if (found != object.MemberEnd())
        {
            found->value = std::move(in_value);
            return;
        }
        // The stored key needs its own copy, since in_key may be gone after the call.
        Value key(in_key.data(), static_cast<rapidjson::SizeType>(in_key.size()), document.GetAllocator());
        object.AddMember(key, in_value, document.GetAllocator());
    }

    Value MakeString(const std::string& in_text)
    {
        return Value(in_text.data(), static_cast<rapidjson::SizeType>(in_text.size()),
                     document.GetAllocator());
    }
};

JsonValue::JsonValue() : m_impl(new Impl) {}

// On failure the value stays an empty object and m_errorMessage says why; empty text is a failure
// too.
JsonValue::JsonValue(const std::string& in_text) : m_impl(new Impl)
{
    if (ExceedsDepth(in_text))
    {
        m_errorMessage = "JSON text is nested more than 512 levels deep";
        return;
    }
    // Parsing into a separate document keeps a half-read tree out of m_impl.
    rapidjson::Document parsed;
    m_errorMessage = ReadDocument(in_text, parsed);
    if (!m_errorMessage.empty())
    {
        return;
    }
    // Swap exchanges the allocators along with the roots, so the nodes stay with the memory they
    // live in.
    m_impl->document.Swap(parsed);
}

JsonValue::JsonValue(std::istream& in_stream)
    : JsonValue(std::string(std::istreambuf_iterator<char>(in_stream), std::istreambuf_iterator<char>()))
{
}

JsonValue::JsonValue(const JsonValue& in_other) : m_impl(new Impl), m_errorMessage(in_other.m_errorMessage)
{
    m_impl->document.CopyFrom(in_other.m_impl->document, m_impl->document.GetAllocator());
}

JsonValue::JsonValue(JsonValue&& in_other)
    : m_impl(new Impl), m_errorMessage(std::move(in_other.m_errorMessage))
{
    // The source stays a usable empty object.
    m_impl->document.Swap(in_other.m_impl->document);
    in_other.m_errorMessage.clear();
}

// A view of nothing gives an empty object, not a JSON null.
JsonValue::JsonValue(const JsonView& in_view) : m_impl(new Impl)
{
    if (in_view.m_value)
    {
        m_impl->document.CopyFrom(*AsNode(in_view.m_value), m_impl->document.GetAllocator());
    }
}

JsonValue& JsonValue::operator=(const JsonValue& in_other)
{
    if (this != &in_other)
    {
        // The copy is complete before this value changes, so an exception while copying leaves it
        // as it was.
        JsonValue copy(in_other);
        *this = std::move(copy);
    }
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& in_other)
{
    if (this != &in_other)
    {
        // Emptying this document first means that the swap leaves the source with an empty object.
        // Without the check above, moving a value onto itself would erase it here.
        m_impl->document.SetObject();
        m_impl->document.Swap(in_other.m_impl->document);
        m_errorMessage = std::move(in_other.m_errorMessage);
        in_other.m_errorMessage.clear();
    }
    return *this;
}

JsonValue::~JsonValue() = default;

// Like the other With methods, overwrites an earlier value of any type under the key and returns
// this object for chaining.
JsonValue& JsonValue::WithString(const std::string& in_key, const std::string& in_value)
{
    m_impl->Set(in_key, m_impl->MakeString(in_value));
    return *this;
}

JsonValue& JsonValue::WithBool(const std::string& in_key, bool in_value)
{
    m_impl->Set(in_key, Value(in_value));
    return *this;
}

JsonValue& JsonValue::WithInteger(const std::string& in_key, int in_value)
{
    m_impl->Set(in_key, Value(in_value));
    return *this;
}

JsonValue& JsonValue::WithInt64(const std::string& in_key, int64_t in_value)
{
    m_impl->Set(in_key, Value(static_cast<int64_t>(in_value)));
    return *this;
}

JsonValue& JsonValue::WithDouble(const std::string& in_key, double in_value)
{
    m_impl->Set(in_key, Value(in_value));
    return *this;
}

// Builds the array with this document's allocator, then moves it in whole; no values give an empty
// array, not a missing key.
JsonValue& JsonValue::WithArray(const std::string& in_key, const Array<std::string>& in_values)
{
    Value array(rapidjson::kArrayType);
    for (std::size_t i = 0; i < in_values.GetLength(); ++i)
    {
        array.PushBack(m_impl->MakeString(in_values[i]), m_impl->document.GetAllocator());
    }
    m_impl->Set(in_key, std::move(array));
    return *this;
}

JsonValue& JsonValue::WithArray(const std::string& in_key, const Array<JsonValue>& in_values)
{
    Value array(rapidjson::kArrayType);
    for (std::size_t i = 0; i < in_values.GetLength(); ++i)
    {
        // Each element is a deep copy, so the source values may change or go away afterwards.
        Value element(in_values[i].m_impl->document, m_impl->document.GetAllocator());
        array.PushBack(element, m_impl->document.GetAllocator());
    }
    m_impl->Set(in_key, std::move(array));
    return *this;
}

JsonValue& JsonValue::WithObject(const std::string& in_key, const JsonValue& in_value)
{
    // Copied before Set touches the tree, so a value can even be added to itself: the member then
    // holds its former state.
    Value copy(in_value.m_impl->document, m_impl->document.GetAllocator());
    m_impl->Set(in_key, std::move(copy));
    return *this;
}

// Replaces the whole root, members included, by a string; the other As setters do the same with
// their types.
JsonValue& JsonValue::AsString(const std::string& in_value)
{
    m_impl->document.SetString(in_value.data(), static_cast<rapidjson::SizeType>(in_value.size()),
                               m_impl->document.GetAllocator());
    return *this;
}

JsonValue& JsonValue::AsBool(bool in_value)
{
    m_impl->document.SetBool(in_value);
    return *this;
}

JsonValue& JsonValue::AsInteger(int in_value)
{
    m_impl->document.SetInt(in_value);
    return *this;
}

JsonValue& JsonValue::AsInt64(int64_t in_value)
{
    m_impl->document.SetInt64(in_value);
    return *this;
}

JsonValue& JsonValue::AsDouble(double in_value)
{
    m_impl->document.SetDouble(in_value);
    return *this;
}

JsonValue& JsonValue::AsArray(const Array<JsonValue>& in_values)
{
    Value array(rapidjson::kArrayType);
    for (std::size_t i = 0; i < in_values.GetLength(); ++i)
    {
        Value element(in_values[i].m_impl->document, m_impl->document.GetAllocator());
        array.PushBack(element, m_impl->document.GetAllocator());
    }
    // Assigns only the Value part of the document, which keeps the allocator that owns the new
    // elements.
    static_cast<Value&>(m_impl->document) = std::move(array);
    return *this;
}

JsonValue& JsonValue::AsObject(const JsonValue& in_value)
{
    // CopyFrom destroys the target before it reads the source, so copying a value onto itself must
    // be skipped.
    if (this != &in_value)
    {
        m_impl->document.CopyFrom(in_value.m_impl->document, m_impl->document.GetAllocator());
    }
    return *this;
}

JsonView JsonValue::View() const
{
    return JsonView(*this);
}

JsonView::JsonView() : m_value(nullptr) {}

// Converted to the Value base before it is stored, because AsNode casts the pointer back to Value
// and not to Document.
JsonView::JsonView(const JsonValue& in_value) : m_value(static_cast<const Value*>(&in_value.m_impl->document))
{
}

// Wraps the found member, or null, in a view and lets its conversion supply the default; the other
// typed getters work alike.
std::string JsonView::GetString(const std::string& in_key) const
{
    return JsonView(FindMember(m_value, in_key)).AsString();
}

bool JsonView::GetBool(const std::string& in_key) const
{
    return JsonView(FindMember(m_value, in_key)).AsBool();
}

int JsonView::GetInteger(const std::string& in_key) const
{
    return JsonView(FindMember(m_value, in_key)).AsInteger();
}

int64_t JsonView::GetInt64(const std::string& in_key) const
{
    return JsonView(FindMember(m_value, in_key)).AsInt64();
}

double JsonView::GetDouble(const std::string& in_key) const
{
    return JsonView(FindMember(m_value, in_key)).AsDouble();
}

// A missing member gives a view of nothing that can be queried further, so
// GetObject("a").GetInteger("b") is 0 when either key is absent.
JsonView JsonView::GetObject(const std::string& in_key) const
{
    return JsonView(FindMember(m_value, in_key));
}

Array<JsonView> JsonView::GetArray(const std::string& in_key) const
{
    return JsonView(FindMember(m_value, in_key)).AsArray();
}

// The map is ordered by key, not as in the document, and a repeated key keeps its last member.
// Only the keys are copied; the views still point into the tree.
std::map<std::string, JsonView> JsonView::GetAllObjects() const
{
    std::map<std::string, JsonView> members;
    const Value* node = AsNode(m_value);
    if (node && node->IsObject())
    {
        for (auto it = node->MemberBegin(); it != node->MemberEnd(); ++it)
        {
            members[std::string(it->name.GetString(), it->name.GetStringLength())] = JsonView(&it->value);
        }
    }
    return members;
}

// False for a member that is JSON null: for {"a":null} this gives false where KeyExists gives
// true.
bool JsonView::ValueExists(const std::string& in_key) const
{
    const Value* member = FindMember(m_value, in_key);
    return member && !member->IsNull();
}

bool JsonView::KeyExists(const std::string& in_key) const
{
    return FindMember(m_value, in_key) != nullptr;
}

// Numbers and booleans are not turned into text; they give an empty string.
std::string JsonView::AsString() const
{
    const Value* node = AsNode(m_value);
    return (node && node->IsString()) ? std::string(node->GetString(), node->GetStringLength())
                                      : std::string();
}

bool JsonView::AsBool() const
{
    const Value* node = AsNode(m_value);
    if (!node)
    {
        return false;
    }
    if (node->IsBool())
    {
        return node->GetBool();
    }
    // A number goes through ToInt64 first, so 0.5 is cut to 0 and counts as false.
    return node->IsNumber() && ToInt64(*node) != 0;
}

int JsonView::AsInteger() const
{
    const Value* node = AsNode(m_value);
    return node ? ToInt(*node) : 0;
}

int64_t JsonView::AsInt64() const
{
    const Value* node = AsNode(m_value);
    return node ? ToInt64(*node) : 0;
}

// Only numbers convert here: true gives 0.0, while AsInteger gives 1 for it.
double JsonView::AsDouble() const
{
    const Value* node = AsNode(m_value);
    return (node && node->IsNumber()) ? node->GetDouble() : 0.0;
}

// Anything but an array gives an empty result; the elements are views into the tree, not copies.
Array<JsonView> JsonView::AsArray() const
{
    std::vector<JsonView> items;
    const Value* node = AsNode(m_value);
    if (node && node->IsArray())
    {
        items.reserve(node->Size());
        for (auto it = node->Begin(); it != node->End(); ++it)
        {
            items.push_back(JsonView(&*it));
        }
    }
    return Array<JsonView>(std::move(items));
}

bool JsonView::IsObject() const
{
    return m_value && AsNode(m_value)->IsObject();
}

bool JsonView::IsBool() const
{
    return m_value && AsNode(m_value)->IsBool();
}

bool JsonView::IsString() const
{
    return m_value && AsNode(m_value)->IsString();
}

// Both tests are needed, as IsInt64 rejects integers above the int64_t range. A number read from
// "1.0" is a double and does not count.
bool JsonView::IsIntegerType() const
{
    return m_value && (AsNode(m_value)->IsInt64() || AsNode(m_value)->IsUint64());
}

bool JsonView::IsFloatingPointType() const
{
    return m_value && AsNode(m_value)->IsDouble();
}

bool JsonView::IsListType() const
{
    return m_value && AsNode(m_value)->IsArray();
}

// A view of nothing counts as null too, so a missing member and a JSON null look the same here.
bool JsonView::IsNull() const
{
    return !m_value || AsNode(m_value)->IsNull();
}

// A view of nothing gives empty text, which is not valid JSON, while a JSON null gives "null".
std::string JsonView::WriteCompact() const
{
    if (!m_value)
    {
        return std::string();
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    AsNode(m_value)->Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string JsonView::WriteReadable() const
{
    if (!m_value)
    {
        return std::string();
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    AsNode(m_value)->Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The deep copy no longer depends on the viewed tree and may outlive it.
JsonValue JsonView::Materialize() const
{
    return JsonValue(*this);
}
}  // namespace Json
}  // namespace Utils
}  // namespace Aws

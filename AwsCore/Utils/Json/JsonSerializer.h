// JSON documents: JsonValue owns and edits a document, JsonView reads one without copying.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "AwsCore/Utils/Array.h"

namespace Aws
{
namespace Utils
{
namespace Json
{
class JsonView;

class JsonValue
{
public:
    // An empty object.
    JsonValue();
    // Parses the text; a malformed text gives an empty object and WasParseSuccessful() false.
    explicit JsonValue(const std::string& in_text);
    explicit JsonValue(std::istream& in_stream);
    JsonValue(const JsonValue& in_other);
    JsonValue(JsonValue&& in_other);
    // A deep copy of the viewed value.
    explicit JsonValue(const JsonView& in_view);
    JsonValue& operator=(const JsonValue& in_other);
    JsonValue& operator=(JsonValue&& in_other);
    ~JsonValue();

    bool WasParseSuccessful() const { return m_errorMessage.empty(); }
    const std::string& GetErrorMessage() const { return m_errorMessage; }

    // Members of an object; a value that is not an object becomes one first. An existing key is replaced.
    JsonValue& WithString(const std::string& in_key, const std::string& in_value);
    JsonValue& WithBool(const std::string& in_key, bool in_value);
    JsonValue& WithInteger(const std::string& in_key, int in_value);
    JsonValue& WithInt64(const std::string& in_key, int64_t in_value);
    JsonValue& WithDouble(const std::string& in_key, double in_value);
    JsonValue& WithArray(const std::string& in_key, const Array<std::string>& in_values);
    JsonValue& WithArray(const std::string& in_key, const Array<JsonValue>& in_values);
    JsonValue& WithObject(const std::string& in_key, const JsonValue& in_value);

    // Replace the whole value.
    JsonValue& AsString(const std::string& in_value);
    JsonValue& AsBool(bool in_value);
    JsonValue& AsInteger(int in_value);
    JsonValue& AsInt64(int64_t in_value);
    JsonValue& AsDouble(double in_value);
    JsonValue& AsArray(const Array<JsonValue>& in_values);
    JsonValue& AsObject(const JsonValue& in_value);

    JsonView View() const;

private:
    friend class JsonView;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_errorMessage;
};

// A read-only window on a value owned by a JsonValue, valid while that JsonValue lives unchanged.
// Reading a missing member or a value of another type gives an empty value, never an error.
class JsonView
{
public:
    JsonView();
    JsonView(const JsonValue& in_value);

    std::string GetString(const std::string& in_key) const;
    bool GetBool(const std::string& in_key) const;
    int GetInteger(const std::string& in_key) const;
    int64_t GetInt64(const std::string& in_key) const;
    double GetDouble(const std::string& in_key) const;
    JsonView GetObject(const std::string& in_key) const;
    Array<JsonView> GetArray(const std::string& in_key) const;
    std::map<std::string, JsonView> GetAllObjects() const;

    // True when the key is present with a value other than null.
    bool ValueExists(const std::string& in_key) const;
    // True when the key is present, also with null.
    bool KeyExists(const std::string& in_key) const;

    std::string AsString() const;
    bool AsBool() const;
    int AsInteger() const;
    int64_t AsInt64() const;
    double AsDouble() const;
    Array<JsonView> AsArray() const;
    JsonView AsObject() const { return *this; }

    bool IsObject() const;
    bool IsBool() const;
    bool IsString() const;
    bool IsIntegerType() const;
    bool IsFloatingPointType() const;
    bool IsListType() const;
    bool IsNull() const;

    std::string WriteCompact() const;
    // Indented, multi-line text; an empty object is exactly "{}".
    std::string WriteReadable() const;
    JsonValue Materialize() const;

private:
    friend class JsonValue;
    explicit JsonView(const void* in_value) : m_value(in_value) {}
    const void* m_value;
};
}  // namespace Json
}  // namespace Utils
}  // namespace Aws

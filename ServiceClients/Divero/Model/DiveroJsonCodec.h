// How model members travel as JSON: one overload per member type. Included
// only by the model translation units.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "ServiceClients/Divero/Model/DiveroShapes.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
namespace Codec
{
using Aws::Utils::Json::JsonValue;
using Aws::Utils::Json::JsonView;

// ------------------------------------------------------------------ readers
// A value of an unexpected JSON type reads as the member type's empty value.

inline void ReadValue(const JsonView& in_json, std::string& out_value)
{
    out_value = in_json.IsString() ? in_json.AsString() : std::string();
}

// Integral JSON numbers are taken exactly, so counts above 2^53 survive.
inline void ReadValue(const JsonView& in_json, long long& out_value)
{
    if (in_json.IsIntegerType())
    {
        out_value = in_json.AsInt64();
    }
    else if (in_json.IsFloatingPointType())
    {
        double value = in_json.AsDouble();
        out_value = std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<long long>(value) : 0;
    }
    else
    {
        out_value = 0;
    }
}

inline void ReadValue(const JsonView& in_json, int& out_value)
{
    long long value = 0;
    ReadValue(in_json, value);
    out_value = static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, value)));
}

inline void ReadValue(const JsonView& in_json, bool& out_value)
{
    if (in_json.IsBool())
    {
        out_value = in_json.AsBool();
    }
    else
    {
        long long number = 0;
        ReadValue(in_json, number);
        out_value = number != 0;
    }
}

// Seconds since the epoch, fractions truncated to the millisecond.
inline void ReadValue(const JsonView& in_json, Aws::Utils::DateTime& out_value)
{
    if (!in_json.IsIntegerType() && !in_json.IsFloatingPointType())
    {
        return;
    }
    double seconds = in_json.AsDouble();
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.2e15)
    {
        return;
    }
    out_value = Aws::Utils::DateTime(seconds);
}

template <typename E, typename std::enable_if<std::is_enum<E>::value, int>::type = 0>
void ReadValue(const JsonView& in_json, E& out_value)
{
    std::string name;
    ReadValue(in_json, name);
    out_value = ValueFromName(name, static_cast<E*>(nullptr));
}

template <typename S, typename std::enable_if<std::is_class<S>::value &&
                                                  std::is_constructible<S, Aws::Utils::Json::JsonView>::value,
                                              int>::type = 0>
void ReadValue(const JsonView& in_json, S& out_value)
{
    out_value = in_json;
}

template <typename T>
void ReadValue(const JsonView& in_json, std::vector<T>& io_values)
{
    if (!in_json.IsListType())
    {
        return;
    }
    Aws::Utils::Array<JsonView> items = in_json.AsArray();
    for (size_t i = 0; i < items.GetLength(); ++i)
    {
        T item{};
        ReadValue(items[i], item);
        io_values.push_back(std::move(item));
    }
}

inline void ReadValue(const JsonView& in_json, StringMap& io_values)
{
    if (!in_json.IsObject())
    {
        return;
    }
    for (const auto& entry : in_json.GetAllObjects())
    {
        ReadValue(entry.second, io_values[entry.first]);
    }
}

// A member is present when the object has it under exactly that name and it is not null.
template <typename T>
bool ReadMember(const JsonView& in_object, const char* in_name, T& out_value)
{
    if (!in_object.IsObject() || !in_object.ValueExists(in_name))
    {
        return false;
    }
    ReadValue(in_object.GetObject(in_name), out_value);
    return true;
}

// The result-set shapes arrive in lower- and upper-camel spelling; the lower one wins.
template <typename T>
bool ReadMemberEitherSpelling(const JsonView& in_object, const char* in_lowerName, const char* in_upperName,
                              T& out_value)
{
    return ReadMember(in_object, in_lowerName, out_value) || ReadMember(in_object, in_upperName, out_value);
}

std::string LowerCamel(const char* in_upperName);

// ------------------------------------------------------------------ writers

inline void WriteValue(JsonValue& io_object, const char* in_name, const std::string& in_value)
{
    io_object.WithString(in_name, in_value);
}

inline void WriteValue(JsonValue& io_object, const char* in_name, int in_value)
{
    io_object.WithInteger(in_name, in_value);
}

inline void WriteValue(JsonValue& io_object, const char* in_name, long long in_value)
{
    io_object.WithInt64(in_name, in_value);
}

inline void WriteValue(JsonValue& io_object, const char* in_name, bool in_value)
{
    io_object.WithBool(in_name, in_value);
}

template <typename E, typename std::enable_if<std::is_enum<E>::value, int>::type = 0>
void WriteValue(JsonValue& io_object, const char* in_name, E in_value)
{
    io_object.WithString(in_name, NameOf(in_value));
}

template <typename S, typename = decltype(std::declval<const S&>().Jsonize())>
void WriteValue(JsonValue& io_object, const char* in_name, const S& in_value)
{
    io_object.WithObject(in_name, in_value.Jsonize());
}

inline void WriteValue(JsonValue& io_object, const char* in_name, const StringList& in_values)
{
    Aws::Utils::Array<JsonValue> items(in_values.size());
    for (size_t i = 0; i < in_values.size(); ++i)
    {
        items[i].AsString(in_values[i]);
    }
    io_object.WithArray(in_name, std::move(items));
}

template <typename S, typename = decltype(std::declval<const S&>().Jsonize())>
void WriteValue(JsonValue& io_object, const char* in_name, const std::vector<S>& in_values)
{
    Aws::Utils::Array<JsonValue> items(in_values.size());
    for (size_t i = 0; i < in_values.size(); ++i)
    {
        items[i] = in_values[i].Jsonize();
    }
    io_object.WithArray(in_name, std::move(items));
}

inline void WriteValue(JsonValue& io_object, const char* in_name, const StringMap& in_values)
{
    JsonValue map;
    for (const auto& entry : in_values)
    {
        map.WithString(entry.first, entry.second);
    }
    io_object.WithObject(in_name, std::move(map));
}
}  // namespace Codec
}  // namespace Model
}  // namespace Divero
}  // namespace Aws

// Expansion rule of the writers (nested shapes and requests): a member goes into
// the JSON object only once it has been set.
// clang-format off
#define DIVERO_WRITE_FLAGGED(T_, N_)          \
    if (m_##N_##HasBeenSet)                   \
    {                                         \
        Codec::WriteValue(json, #N_, m_##N_); \
    }
// clang-format on

// The SQL-to-C converter frame: one converter class over each conversion rule.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/ISqlConverter.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;
class SqlCTypeMetadata;

// A rule: reads the SQL value, writes the application value (a null target
// asks for the length only), leaves the converted length in io_targetLength
// and posts its problems.
typedef void (*SqlToCRuleCall)(void* io_rule, const void* in_source, std::int64_t in_sourceLength,
                               void* io_target, std::int64_t& io_targetLength,
                               IConversionListener& io_listener);

// The standard converter body shared by every SQL-to-C converter, so that the
// frame is compiled once and each converter class adds only its rule call.
AutoPtr<ConversionResult> RunSqlToCConversion(SqlData& in_source, SqlCData& io_target,
                                              std::int64_t in_targetLength, void* io_rule,
                                              SqlToCRuleCall in_call);

// What a converter hands its rule as the room of the target: the type's size
// for a fixed-size C type, else the application's buffer length.
std::int64_t GetSqlToCTargetLength(const SqlCTypeMetadata& in_target);

// A converter over the rule F, which it holds as a private base so that a rule
// without fields adds no storage. The room is taken once, when it is built: a
// changed binding needs a new converter.
template <typename F>
class SqlToCConverter : public ISqlToCConverter, private F
{
public:
    template <typename... Args>
    explicit SqlToCConverter(std::int64_t in_targetLength, Args&&... in_ruleArguments)
        : F(static_cast<Args&&>(in_ruleArguments)...), m_targetLength(in_targetLength)
    {
    }

    AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& io_target) override
    {
        return RunSqlToCConversion(in_source, io_target, m_targetLength, static_cast<F*>(this), &Call);
    }

    const F& GetFunctor() const { return *this; }
    std::int64_t GetTargetLength() const { return m_targetLength; }

private:
    static void Call(void* io_rule, const void* in_source, std::int64_t in_sourceLength, void* io_target,
                     std::int64_t& io_targetLength, IConversionListener& io_listener)
    {
        (*static_cast<F*>(io_rule))(in_source, in_sourceLength, io_target, io_targetLength, io_listener);
    }

    std::int64_t m_targetLength;
};

}  // namespace Support
}  // namespace Orlek

// The C-to-SQL converter frame: one converter class over each conversion rule.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/ConversionResult.h"
#include "Support/ISqlConverter.h"
#include "Support/TDWType.h"

#include <cstdint>

namespace Orlek
{
namespace Support
{

class IConversionListener;
class SqlCTypeMetadata;
class SqlTypeMetadata;

// What the frame calls on a rule, so that the frame itself is compiled once.
struct CToSqlRuleCalls
{
    // The bytes the SQL value is asked to hold before the rule runs.
    std::uint64_t (*m_capacity)(void* io_rule, std::int64_t in_sourceLength);
    // The rule: reads the application value, writes the SQL value, leaves its
    // length (negated after a cut) in io_targetLength and posts its problems.
    void (*m_convert)(void* io_rule, const void* in_source, std::int64_t in_sourceLength, void* io_target,
                      std::int64_t& io_targetLength, IConversionListener& io_listener);
};

// The two types of a table cell, for the rules that must know them.
struct CToSqlCell
{
    TDWType m_cType;
    TDWType m_sqlType;
};

// The standard converter body shared by every C-to-SQL converter.
AutoPtr<ConversionResult> RunCToSqlConversion(SqlCData& in_source, SqlData& io_target, void* io_rule,
                                              const CToSqlRuleCalls& in_calls);

// A rule reports a value it cut as minus the bytes it stored; the SQL value
// carries the bytes stored. The four lowest values have no positive twin and
// mean nothing stored.
std::int64_t ToConvertedLength(std::int64_t in_reportedLength);

// A converter over the rule F. F is built from the two metadata objects (and
// the cell's types when it asks for them) and offers GetCapacity(source
// length) and the five-argument call.
template <typename F>
class CToSqlConverter : public ICToSqlConverter, private F
{
public:
    // The rule's own constructor: the two metadata objects and, for the rules
    // that take it, the cell.
    template <typename... A>
    explicit CToSqlConverter(const A&... in_arguments) : F(in_arguments...)
    {
    }

    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) override
    {
        static const CToSqlRuleCalls s_calls = {&Capacity, &Call};
        return RunCToSqlConversion(in_source, io_target, static_cast<F*>(this), s_calls);
    }

    const F& GetFunctor() const { return *this; }

private:
    static std::uint64_t Capacity(void* io_rule, std::int64_t in_sourceLength)
    {
        return static_cast<F*>(io_rule)->GetCapacity(in_sourceLength);
    }

    static void Call(void* io_rule, const void* in_source, std::int64_t in_sourceLength, void* io_target,
                     std::int64_t& io_targetLength, IConversionListener& io_listener)
    {
        (*static_cast<F*>(io_rule))(in_source, in_sourceLength, io_target, io_targetLength, io_listener);
    }
};

}  // namespace Support
}  // namespace Orlek

// Rewrites the ODBC escape clauses of an SQL text into Divero SQL, refusing those Divero cannot express.
#pragma once

#include "Support/ODBCEscaper.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Divero
{
// One per prepare: it counts what the statement's clauses build.
class AOReplacer : public Support::ODBCEscaper::IReplacer
{
public:
    explicit AOReplacer(std::int32_t in_stringColumnLength);

    ~AOReplacer() override;

    // The replacement of one clause. Throws an ErrorException for a refused
    // clause, a wrong argument count or an unknown type name, so that the
    // statement is never sent.
    Support::orlek_wstring operator()(Support::ODBCEscaper::ESC_TYPE in_type,
                                      std::vector<Support::orlek_wstring>& io_args) override;

    // x becomes CAST(x AS DATE).
    static void WrapDateExpression(Support::orlek_wstring& io_expression);

    // x becomes CAST(x AS TIMESTAMP).
    static void WrapTimestampExpression(Support::orlek_wstring& io_expression);

    // The Divero unit of an SQL_TSI_ interval name; any other text unchanged.
    static Support::orlek_wstring GetIntervalType(const Support::orlek_wstring& in_odbcInterval);

    // CAST(expression AS divero-type), the type with its length or precision and scale.
    static Support::orlek_wstring GetCastClause(const Support::orlek_wstring& in_expression,
                                                const Support::orlek_wstring& in_sqlTypeName);

    // REPEAT and SPACE counts above this are refused rather than built.
    static const std::int32_t MAX_REPEAT_COUNT = 10000;

    // The longest statement the service accepts, in characters: a clause that rewrites into more is
    // refused before the text is built.
    static const std::int32_t MAX_STATEMENT_LENGTH = 262144;

    // What the clauses of one statement may build in all, their nested clauses counted each time: text
    // that nesting discards (a REPEAT of 0) is built too, and this bounds the work of a statement.
    static const std::int64_t MAX_BUILT_LENGTH = 16 * static_cast<std::int64_t>(MAX_STATEMENT_LENGTH);

private:
    // in_answer once it is known to be within the bounds.
    Support::orlek_wstring Bounded(Support::orlek_wstring in_answer);

    std::int32_t m_stringColumnLength;
    // Characters the clauses of this statement have built so far.
    std::int64_t m_builtLength = 0;
};
}  // namespace Divero
}  // namespace Orlek

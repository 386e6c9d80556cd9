#pragma once

#include "DSI/DSITypes.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <vector>

namespace Orlek
{
namespace DSI
{

class IQueryExecutor;
class IResult;

// Prepares queries and makes catalog-function results for one statement.
class IDataEngine
{
public:
    virtual ~IDataEngine() {}

    // The caller owns the result.
    virtual IResult* MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                           const std::vector<Support::Variant>& in_restrictions,
                                           const Support::orlek_wstring& in_escapeChar,
                                           const Support::orlek_wstring& in_identifierQuoteChar,
                                           bool in_filterAsIdentifier) = 0;
    // The caller owns the executor.
    virtual IQueryExecutor* Prepare(const Support::orlek_wstring& in_sqlQuery) = 0;
    virtual void SetDirectExecute() = 0;
};

}  // namespace DSI
}  // namespace Orlek

// The Divero data engine: escape rewriting, statement classification and the query executor of a prepare.
#pragma once

#include "DSI/Client/DSIDataEngine.h"

#include <string>

namespace Orlek
{
namespace Divero
{
class AOClient;
class AOStatement;
struct DiveroSettings;

class AODataEngine : public DSI::DSIDataEngine
{
public:
    // Queries run through the wrapper the statement's connection holds at each prepare.
    AODataEngine(AOStatement* in_statement, const std::string& in_catalog);
    ~AODataEngine() override;

    // A new AOQueryExecutor the caller owns; escape and prepare-time errors pass
    // through, and a connection that never connected is 08003.
    DSI::IQueryExecutor* Prepare(const Support::orlek_wstring& in_sqlQuery) override;

    // Catalog functions answer without rows until their sources exist.
    DSI::DSIMetadataSource* MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
                                                 const DSI::DSIMetadataRestrictions& in_restrictions,
                                                 const Support::orlek_wstring& in_escapeChar,
                                                 const Support::orlek_wstring& in_identifierQuoteChar,
                                                 bool in_filterAsIdentifier) override;

    // The kind of a statement by its first keyword once leading comments are gone.
    enum StatementKind
    {
        ROW_COUNT = 0,
        SELECT_LIKE = 1,
        SHOW_OR_DESCRIBE = 2
    };
    static StatementKind Classify(const Support::orlek_wstring& in_sqlQuery);

private:
    const DiveroSettings& m_settings;
    const std::string m_catalog;
};
}  // namespace Divero
}  // namespace Orlek

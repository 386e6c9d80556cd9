// The Divero data engine: escape rewriting, statement classification and the query executor of a prepare.
#pragma once

#include "DSI/Client/DSIDataEngine.h"

#include <string>
#include <vector>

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

    // The source of a catalog function's rows: tables, columns, schemas and
    // catalogs through the connection's wrapper (before any connect 08003),
    // table types from the settings or the default list, the Divero types;
    // every other catalog function has its columns and no rows.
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

    // The table types listed when the settings name none; a function, so that the list is built on first use.
    static const std::vector<Support::orlek_wstring>& DEFAULT_TABLE_TYPE_LIST();

private:
    // Throws 08003 "AOConnectionNotOpen" before the connection's first connect.
    AOClient& GetClient();

    const DiveroSettings& m_settings;
    const std::string m_catalog;
};
}  // namespace Divero
}  // namespace Orlek

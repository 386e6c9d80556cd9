// Catalog functions of the Divero data source called as the ODBC layer calls them, with helpers that read the
// rows and this test's requests.
#pragma once

#include "AOCellText.h"
#include "AODataSourceHarness.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "Support/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DiveroTest
{
using Rows = std::vector<std::vector<std::string>>;

// A catalog function's text argument; null for a null pointer.
inline Orlek::Support::Variant Text(const char* in_text)
{
    return (nullptr == in_text) ? Orlek::Support::Variant()
                                : Orlek::Support::Variant(Orlek::Support::orlek_wstring(in_text));
}

class AOCatalogFunctionsHarness : public AODataSourceHarness
{
protected:
    // Connects with the settings as they stand and makes a statement and its engine.
    void Connect()
    {
        m_connection->Connect(m_request);
        m_statement.reset(m_connection->CreateStatement());
        m_engine.reset(m_statement->CreateDataEngine());
    }

    // Drops the statement and the connection, so that the next Connect reads the settings anew.
    void Disconnect()
    {
        m_engine.reset();
        m_statement.reset();
        m_connection.reset(m_environment->CreateConnection());
    }

    std::unique_ptr<Orlek::DSI::IResult> Call(Orlek::DSI::DSIMetadataTableID in_table,
                                              const std::vector<Orlek::Support::Variant>& in_arguments)
    {
        return std::unique_ptr<Orlek::DSI::IResult>(
            m_engine->MakeNewMetadataResult(in_table, in_arguments, "\\", "`", false));
    }

    std::unique_ptr<Orlek::DSI::IResult> CallTables(const char* in_catalog, const char* in_schema,
                                                    const char* in_table, const char* in_types)
    {
        return Call(Orlek::DSI::DSI_TABLES_METADATA,
                    {Text(in_catalog), Text(in_schema), Text(in_table), Text(in_types)});
    }

    std::unique_ptr<Orlek::DSI::IResult> CallColumns(const char* in_catalog, const char* in_schema,
                                                     const char* in_table, const char* in_column)
    {
        return Call(Orlek::DSI::DSI_COLUMNS_METADATA,
                    {Text(in_catalog), Text(in_schema), Text(in_table), Text(in_column)});
    }

    std::unique_ptr<Orlek::DSI::IResult> CallTypeInfo(std::int16_t in_sqlType)
    {
        return Call(Orlek::DSI::DSI_TYPE_INFO_METADATA, {Orlek::Support::Variant(in_sqlType)});
    }

    // Every request of this test on the API port, in arrival order.
    std::vector<Aws::Utils::Json::JsonValue> LoggedAll() const { return LoggedOn("api"); }

    // The targets of this test's requests from the given one on.
    std::vector<std::string> LoggedTargets(std::size_t in_from) const
    {
        std::vector<std::string> targets;
        const std::vector<Aws::Utils::Json::JsonValue> entries = LoggedAll();
        for (std::size_t i = in_from; i < entries.size(); ++i)
        {
            targets.push_back(entries[i].View().GetString("target"));
        }
        return targets;
    }

    // COLUMN_NAME, ORDINAL_POSITION and REMARKS of SQLColumns' rows.
    static Rows NamesOrdinalsAndRemarks(Orlek::DSI::IResult& io_result)
    {
        Rows chosen;
        for (const std::vector<std::string>& row : ReadRows(io_result))
        {
            chosen.push_back({row[3], row[16], row[11]});
        }
        return chosen;
    }

    // TYPE_NAME, DATA_TYPE and COLUMN_SIZE of SQLGetTypeInfo's rows.
    static Rows NamesTypesAndSizes(Orlek::DSI::IResult& io_result)
    {
        Rows chosen;
        for (const std::vector<std::string>& row : ReadRows(io_result))
        {
            chosen.push_back({row[0], row[1], row[2]});
        }
        return chosen;
    }
};
}  // namespace DiveroTest

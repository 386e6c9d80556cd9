// The columns of one table by the metadata retrieval method: Glue's or Divero's table, or DESCRIBE lines;
// each column's SQL type and sizes derived from its Divero type.
#include "Divero/API/AOClient.h"

#include "Divero/AOTextConversion.h"
#include "Divero/AOTypeUtilities.h"
#include "Divero/API/AOCatalogCallErrors.h"
#include "Divero/API/AOClientErrors.h"
#include "Divero/API/AOClientLogging.h"
#include "Divero/API/AODescribeLines.h"
#include "Divero/API/AODiveroClientExt.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/API/AOResultSetBuffer.h"
#include "Divero/Core/AOConstants.h"
#include "Divero/Core/DiveroSettings.h"
#include "ServiceClients/Divero/Model/DiveroRequests.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"
#include "Support/NarrowStringUtilities.h"

namespace Orlek
{
namespace Divero
{
namespace
{
// The storage descriptor's columns, then the partition keys, as Glue and the catalog API both keep them.
template <typename t_Table>
void AddTableColumns(const AOClient& in_client, const std::string& in_catalog, const std::string& in_schema,
                     const std::string& in_table, const t_Table& in_found,
                     Support::AutoVector<AOColumnMetadata>& io_columns)
{
    // Counts across both lists, since AddColumnMetadata takes it by reference and raises it. Three
    // storage columns and one partition key get the positions 1, 2, 3 and 4; a restart for the
    // second list would repeat position 1.
    std::int32_t ordinal = 0;
    // The list holds the addresses of the two vectors, so neither is copied. Both getters must
    // return references to the same vector type for this to compile, and in_found must stay alive
    // throughout the loop.
    for (const auto* columns : {&in_found.GetStorageDescriptor().GetColumns(), &in_found.GetPartitionKeys()})
    {
        for (const auto& column : *columns)
        {
            in_client.AddColumnMetadata(in_catalog, in_schema, in_table, column.GetName(),
                                        column.GetComment(), ordinal, column.GetType(), io_columns);
        }
    }
}

}  // namespace

// Picks one source by the metadata method and appends to io_columns without clearing it. Only some
// arguments reach each branch: the catalog's name and id matter to the proxy API,
// in_shouldContinue to Glue, and the timeout to the query.
void AOClient::GetColumnsMetadata(const AOCatalog& in_catalog, const std::string& in_schema,
                                  const std::string& in_table, Support::AutoVector<AOColumnMetadata>& io_columns,
                                  const ShouldContinue& in_shouldContinue,
                                  std::uint64_t in_queryTimeoutSeconds)
{
    AO_CLIENT_ENTRANCE("GetColumnsMetadata");
    switch (m_settings.m_metadataRetrievalMethod)
    {
        case AO_METADATA_GLUE:
            GetColumnsMetadataWithGlue(in_schema, in_table, io_columns, in_shouldContinue);
            return;
        case AO_METADATA_PROXY_API:
            GetColumnsMetadataWithProxyApi(in_catalog.m_name, in_catalog.m_id, in_schema, in_table,
                                           io_columns);
            return;
        // Takes whatever the two cases above do not, so a method still at AO_METADATA_AUTO also
        // ends in the DESCRIBE query.
        default:
            GetColumnsMetadataWithQuery(in_schema, in_table, io_columns, in_queryTimeoutSeconds);
            return;
    }
}

void AOClient::GetColumnsMetadataWithGlue(const std::string& in_schema, const std::string& in_table,
                                          Support::AutoVector<AOColumnMetadata>& io_columns,
                                          const ShouldContinue& in_shouldContinue)
{
    AO_CLIENT_ENTRANCE("GetColumnsMetadataWithGlue");
    // The fetched table is a temporary that lives until the end of this full expression, hence
    // until AddTableColumns has returned. The columns are filed under DEFAULT_CATALOG_NAME, as the
    // Glue path is given no catalog.
    AddTableColumns(*this, DEFAULT_CATALOG_NAME, in_schema, in_table,
                    FetchTable(in_schema, in_table, in_shouldContinue), io_columns);
}

void AOClient::GetColumnsMetadataWithProxyApi(const std::string& in_catalogName,
                                              const std::string& in_catalogId, const std::string& in_schema,
                                              const std::string& in_table,
                                              Support::AutoVector<AOColumnMetadata>& io_columns)
{
    AO_CLIENT_ENTRANCE("GetColumnsMetadataWithProxyApi");
    // The id and the name have separate uses: the id selects the catalog in the request, and the
    // name is what the resulting columns carry.
    AddTableColumns(*this, in_catalogName, in_schema, in_table,
                    FetchTableWithProxyApi(in_catalogId, in_schema, in_table), io_columns);
}

// Works in two passes. Each result page is first parsed into plain lines, and the lines become
// columns after the last page. The nameless line that ends the column list is thus honoured
// wherever the page breaks fall.
void AOClient::GetColumnsMetadataWithQuery(const std::string& in_schema, const std::string& in_table,
                                           Support::AutoVector<AOColumnMetadata>& io_columns,
                                           std::uint64_t in_queryTimeoutSeconds)
{
    AO_CLIENT_ENTRANCE("GetColumnsMetadataWithQuery");
    const std::string sql = "DESCRIBE `" + in_schema + "`.`" + in_table + "`";
    std::vector<ColumnMetadata> lines;
    bool isFirstPage = true;
    bool isTabForm = false;
    ForEachMetadataPage(sql, in_queryTimeoutSeconds,
                        [&](AOResultSetBuffer& io_buffer, const AOExecutionContext& in_context)
                        {
                            // The form of the result is decided once, from the first page, and
                            // kept for later pages through the captured isTabForm. It has to be
                            // known before the parser below runs.
                            if (isFirstPage)
                            {
                                isTabForm =
                                    IsDescribeTabForm(io_buffer.GetOutcome(true).GetResult().GetResultSet());
                                isFirstPage = false;
                            }
                            ParseColumnsMetadataResultFromQuery(io_buffer, isTabForm, in_context, lines);
                        });
    // The lines after the first nameless one describe the partitioning, whose
    // keys were listed already among the columns.
    std::int32_t ordinal = 0;
    // For the lines id, dt, a nameless one and dt again, the loop adds id at position 1 and dt at
    // position 2, then stops, so dt is not listed twice. Without a nameless line, each line
    // becomes a column.
    for (const ColumnMetadata& line : lines)
    {
        if (line.m_name.empty())
        {
            return;
        }
        AddColumnMetadata(DEFAULT_CATALOG_NAME, in_schema, in_table, line.m_name, line.m_comment, ordinal,
                          line.m_typeName, io_columns);
    }
}

// Returns the table by value, because the outcome that holds it is local to this method.
Aws::Glue::Model::Table AOClient::FetchTable(const std::string& in_schema, const std::string& in_table,
                                             const ShouldContinue& in_shouldContinue)
{
    AO_CLIENT_ENTRANCE("FetchTable");
    Aws::Glue::Model::GetTableRequest request;
    request.SetDatabaseName(in_schema);
    request.SetName(in_table);
    // The SDK consults this handler while the request runs and gives the request up once it
    // returns false. The same callback goes to the error helper below when the call fails.
    request.SetContinueRequestHandler(in_shouldContinue);
    Aws::Glue::Model::GetTableOutcome outcome = AO_GLUE_CALL("GetTable", m_glueClient->GetTable(request));
    if (!outcome.IsSuccess())
    {
        // Control must not come back from here, since a failed outcome has no table for the return
        // below to hand out.
        ThrowGlueCatalogCallError(*this, outcome.GetError(), in_shouldContinue);
    }
    return outcome.GetResult().GetTable();
}

// Counterpart of FetchTable for the proxy API. It needs the catalog's id, such as
// GetCatalogIdWithProxyApi finds, rather than its name, and sends the schema as the namespace. It
// takes no continue callback, so the caller has no such means to stop this request.
Aws::Divero::Model::Table AOClient::FetchTableWithProxyApi(const std::string& in_catalogId,
                                                           const std::string& in_schema,
                                                           const std::string& in_table)
{
    AO_CLIENT_ENTRANCE("FetchTableWithProxyApi");
    Aws::Divero::Model::GetTableRequest request;
    request.SetCatalogId(in_catalogId);
    request.SetNamespaceName(in_schema);
    request.SetName(in_table);
    Aws::Divero::Model::GetTableOutcome outcome =
        AO_DIVERO_CALL("GetTable", m_diveroClient->GetTable(request));
    if (!outcome.IsSuccess())
    {
        ThrowDiveroCatalogCallError(*this, outcome.GetError());
    }
    return outcome.GetResult().GetTable();
}

// Shared by the Glue, proxy API and DESCRIBE paths, so that their columns are built and numbered
// alike. io_ordinal is the number of columns added so far, while the position stored is one
// higher: the first column arrives with 0 and gets 1.
void AOClient::AddColumnMetadata(const std::string& in_catalog, const std::string& in_schema,
                                 const std::string& in_table, const std::string& in_column,
                                 const std::string& in_comment, std::int32_t& io_ordinal,
                                 const std::string& in_typeName,
                                 Support::AutoVector<AOColumnMetadata>& io_columns) const
{
    AOColumnMetadata* column = MakeColumnMetadata(in_catalog, in_schema, in_table, in_column, in_comment,
                                                  io_ordinal + 1, in_typeName, m_settings);
    // io_columns owns the column from here on.
    io_columns.TakeOwnership(column);
    // Raised last, so a column that could not be built or stored does not use up a position.
    ++io_ordinal;
}

// Turns one page into lines and appends them, so that several pages can gather in the same vector.
// In the tab form a row's first value is a whole line that ReadDescribeLine splits; otherwise the
// row's first three values fill one ColumnMetadata in order.
void AOClient::ParseColumnsMetadataResultFromQuery(AOResultSetBuffer& io_buffer, bool in_isTabForm,
                                                   const AOExecutionContext& in_context,
                                                   std::vector<ColumnMetadata>& io_columns) const
{
    // A page without rows adds nothing and is not an error.
    if (0 == io_buffer.GetNumRows())
    {
        return;
    }
    for (const Aws::Divero::Model::Row& row : io_buffer.GetOutcome(true).GetResult().GetResultSet().GetRows())
    {
        const std::vector<Aws::Divero::Model::Datum>& values = row.GetData();
        if (!in_isTabForm)
        {
            // Guards the three indexed reads below, which would run past the end of a shorter row.
            // Further values are ignored.
            if (values.size() < 3)
            {
                ThrowDiveroClientError(AO_NO_ERROR_TYPE, -1, "",
                                       "A row of the DESCRIBE result holds fewer than three values.",
                                       &in_context);
            }
            io_columns.push_back(ColumnMetadata{values[0].GetVarCharValue(), values[1].GetVarCharValue(),
                                                values[2].GetVarCharValue()});
            continue;
        }
        // A row without values is read as an empty line, which avoids indexing into an empty
        // vector.
        const std::string line = values.empty() ? std::string() : values[0].GetVarCharValue();
        ColumnMetadata column;
        // A line that cannot be split is logged and skipped, so the rest of the table is still
        // described. The line's text goes into the warning.
        if (!ReadDescribeLine(line, column))
        {
            if ((nullptr != m_log) && (Support::LOG_WARNING <= m_log->GetLogLevel()))
            {
                m_log->LogWarning(AO_LOG_NAMESPACE, ClientLogging::LOG_CLASS,
                                  "ParseColumnsMetadataResultFromQuery",
                                  "The column metadata returned from server was malformed: %s", line.c_str());
            }
            continue;
        }
        io_columns.push_back(column);
    }
}
}  // namespace Divero
}  // namespace Orlek

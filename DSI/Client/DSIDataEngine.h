#pragma once

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/DSIOutputMetadataColumnTag.h"
#include "DSI/IDataEngine.h"
#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <cstdint>
#include <vector>

namespace Orlek
{
namespace Support
{
class ILogger;
}

namespace DSI
{

class DSIMetadataFilter;
class DSIMetadataSource;
class DSIOutputMetadataColumn;
class IConnection;
class IResult;
class IStatement;

// The base of every data source's engine: answers the catalog functions by
// turning their arguments into filters and restrictions, asking the data
// source for a metadata source and shaping its rows into the standard output
// columns. A data source supplies Prepare and the metadata tables.
class DSIDataEngine : public IDataEngine
{
public:
    // What the catalog output columns need to know of the connection.
    class CatalogFunctionHelper
    {
    public:
        explicit CatalogFunctionHelper(IConnection* in_connection);
        virtual ~CatalogFunctionHelper();

        // The length of a catalog output column; a maximum-name-length
        // property of 0 (no limit known) gives 1024. Tags that name no
        // column throw "InvalidColumnTag".
        virtual std::uint16_t GetColumnSize(DSIOutputMetadataColumnTag in_tag,
                                            DSIMetadataTableID in_tableId) const;

    private:
        IConnection* m_connection;
    };

    explicit DSIDataEngine(IStatement* in_statement);
    ~DSIDataEngine() override;

    IResult* MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                   const std::vector<Support::Variant>& in_restrictions,
                                   const Support::orlek_wstring& in_escapeChar,
                                   const Support::orlek_wstring& in_identifierQuoteChar,
                                   bool in_filterAsIdentifier) override;

    IQueryExecutor* Prepare(const Support::orlek_wstring& in_sqlQuery) override = 0;

    void SetDirectExecute() override;

    // The data source's rows for a catalog table, or null when it has none.
    // By default calls the form without filters.
    virtual DSIMetadataSource* MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                    const DSIMetadataRestrictions& in_restrictions,
                                                    std::vector<DSIMetadataFilter*>& io_filters,
                                                    const Support::orlek_wstring& in_escapeChar,
                                                    const Support::orlek_wstring& in_identifierQuoteChar,
                                                    bool in_filterAsIdentifier);

    // A data source overrides this form or the one above; the base's is a
    // broken invariant.
    virtual DSIMetadataSource* MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                    const DSIMetadataRestrictions& in_restrictions,
                                                    const Support::orlek_wstring& in_escapeChar,
                                                    const Support::orlek_wstring& in_identifierQuoteChar,
                                                    bool in_filterAsIdentifier);

    virtual const CatalogFunctionHelper& GetCatalogFunctionHelper() const;

    // A new result that owns the source (or an empty one when it is null) and
    // every column and filter of both lists, which are left empty.
    virtual IResult* GetMetadataResultImplementation(DSIMetadataTableID in_tableId,
                                                     const DSIMetadataRestrictions& in_restrictions,
                                                     DSIMetadataSource* in_source,
                                                     std::vector<DSIOutputMetadataColumn*>& io_columns,
                                                     std::vector<DSIMetadataFilter*>& io_filters);

    virtual bool IsODBCVersion3() const;

    Support::ILogger* GetLog();

    // The data-type arguments of SQLGetTypeInfo in the codes of the
    // application's ODBC version.
    std::vector<Support::Variant> MapTypeValuesIfNecessary(const std::vector<Support::Variant>& in_arguments,
                                                           std::int32_t in_clientApi) const;

    // Schema-rowset adaptation for the OLE DB client API; the ODBC layer's
    // client API passes the result through.
    IResult* AdaptResultForAPI(std::uint32_t in_clientApi, DSIMetadataTableID in_tableId,
                               const std::vector<Support::Variant>& in_arguments, IResult* in_result);

protected:
    bool IsDirectExecute() const { return m_isDirectExecute; }

    IStatement* m_statement;

private:
    DSIDataEngine(const DSIDataEngine&) = delete;
    DSIDataEngine& operator=(const DSIDataEngine&) = delete;

    bool IsDSIFilteringRows() const;

    bool m_isDirectExecute;
    std::int32_t m_clientApi;
    bool m_isODBCVersion3;
    CatalogFunctionHelper m_catalogFunctionHelper;
};

}  // namespace DSI
}  // namespace Orlek

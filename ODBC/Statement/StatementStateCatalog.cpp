// The states' catalog functions: the argument checks, the SQLTables list forms and the data engine's result.
#include "ODBC/Statement/StatementState.h"

#include "DSI/IDataEngine.h"
#include "DSI/IResult.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/FailurePosting.h"
#include "ODBC/QueryManager/CatalogQueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "ODBC/Statement/StatementStatePrepared.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/orlek_wstring.h"

#include <sqlext.h>

namespace Orlek
{
namespace ODBC
{

namespace
{

// Runs a catalog function by having the data engine build a metadata result and installing it in
// the statement like the result of a query, which then leads to a cursor state.
// DoExecuteCatalogFunction does the shared work and reports trouble by throwing. The state
// overrides differ in what they do with that: S1 lets the exception out, the prepared and executed
// states post it and return SQL_ERROR with S1 as next state, and the cursor state uses its own
// fallback. States without an override get the root's sequence error.
const char* const ROOT = "StatementState";

// A missing attribute and one without text both give an empty string, so callers need no null
// test.
Support::orlek_wstring InfoString(Statement& in_statement, SQLUSMALLINT in_infoType)
{
    const Support::AttributeValue value = in_statement.GetParentConnection()->GetInfo(in_infoType);
    return ((nullptr == value) || (nullptr == value->GetWStringValue())) ? Support::orlek_wstring()
                                                                         : *value->GetWStringValue();
}

bool IsMetadataIdOn(Statement& in_statement)
{
    const Support::AttributeValue value =
        in_statement.GetAttributes()->GetAttributeData(SQL_ATTR_METADATA_ID);
    // An attribute that is absent counts as off.
    return (nullptr != value) && (SQL_TRUE == value->GetUIntNativeValue());
}

// Compares the whole text, so only a lone "%" counts as the wildcard and a pattern such as "A%"
// does not.
bool IsText(const Support::Variant& in_argument, const char* in_text)
{
    return Support::orlek_wstring(in_text) == in_argument.GetWStringValue();
}

}  // namespace

// With SQL_ATTR_METADATA_ID on, "%" is an identifier and no list form applies.
CatalogFunctionId CheckForSQLTablesSpecialCases(CatalogFunctionId in_id,
                                                const std::vector<Support::Variant>& in_arguments,
                                                bool in_isMetadataId)
{
    // The fourth argument is indexed below, so a shorter list has to leave here.
    if ((CATALOG_FN_TABLES != in_id) || in_isMetadataId || (4 > in_arguments.size()))
    {
        return in_id;
    }
    const Support::Variant& catalog = in_arguments[0];
    const Support::Variant& schema = in_arguments[1];
    const Support::Variant& table = in_arguments[2];
    if (IsText(catalog, "%") && IsText(schema, "") && IsText(table, ""))
    {
        return CATALOG_FN_TABLES_CATALOGS;
    }
    if (IsText(catalog, "") && IsText(schema, "%") && IsText(table, ""))
    {
        return CATALOG_FN_TABLES_SCHEMAS;
    }
    if (IsText(catalog, "") && IsText(schema, "") && IsText(table, "") && IsText(in_arguments[3], "%"))
    {
        return CATALOG_FN_TABLES_TABLE_TYPES;
    }
    // Mixed forms end here: catalog "%" with table name "ORD%" is an ordinary search and no list
    // of catalogs.
    return CATALOG_FN_TABLES;
}

// The default for states that take no catalog function; those that do override it.
StateResult StatementState::ExecuteCatalogFunction(CatalogFunctionId, const std::vector<Support::Variant>&)
{
    Enter(ROOT, "ExecuteCatalogFunction");
    ThrowSequenceError();
}

void StatementState::DoExecuteCatalogFunction(CatalogFunctionId in_id,
                                              const std::vector<Support::Variant>& in_arguments)
{
    Enter(ROOT, "ExecuteCatalogFunction");
    // Read once, so that validation, the choice of list form and the engine all work with the same
    // setting.
    const bool isMetadataId = IsMetadataIdOn(m_statement);
    // Both checks come before the old manager is dropped, and they see the function as it was
    // called. The list form is worked out only after they have passed.
    CatalogFunctionUtilities::ValidateParametersForCatalogFunction(&m_statement, in_id, in_arguments,
                                                                   isMetadataId);
    CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(&m_statement, in_id,
                                                                               in_arguments);
    const CatalogFunctionId idToRun = CheckForSQLTablesSpecialCases(in_id, in_arguments, isMetadataId);
    const DSI::DSIMetadataTableID tableId =
        CatalogFunctionInfo::GetInstance().GetDSIMetadataTableIdForCatalogFunctionId(idToRun);

    // The old query is released before the engine is asked for a new result. A failure from here
    // on leaves the statement without a manager, so callers cannot go back to the earlier query.
    m_statement.ReplaceQueryManager(nullptr);
    DSI::IDataEngine& engine = m_statement.GetDataEngine();
    const Support::orlek_wstring escape = InfoString(m_statement, SQL_SEARCH_PATTERN_ESCAPE);
    const Support::orlek_wstring quote = InfoString(m_statement, SQL_IDENTIFIER_QUOTE_CHAR);
    // The last chance to honour a cancel before the engine starts on the result.
    m_statement.CheckAndThrowCanceledOperation();

    // Owns the result until Detach passes it on, so an exception while the IRD is filled still
    // frees it.
    Support::AutoPtr<DSI::IResult> result;
    if (DSI::DSI_SCHEMAONLY_METADATA == tableId)
    {
        // The schema list is always of the current catalog.
        std::vector<Support::Variant> arguments(in_arguments);
        // The caller's list is const, so slot 0, the catalog, is replaced in a copy.
        arguments[0] = Support::Variant(CatalogFunctionUtilities::GetFilterForNullCatalog(
            DSI::DSI_SCHEMAONLY_METADATA, m_statement, false));
        result.Attach(engine.MakeNewMetadataResult(tableId, arguments, escape, quote, isMetadataId));
    }
    else
    {
        result.Attach(engine.MakeNewMetadataResult(tableId, in_arguments, escape, quote, isMetadataId));
    }
    // Must come before Detach, after which this pointer no longer holds the result whose columns
    // are read.
    m_statement.GetIRD()->PopulateRecords(result->GetSelectColumns());
    std::unique_ptr<QueryManager> queryManager(new CatalogQueryManager(result.Detach(), m_statement));
    m_statement.ReplaceQueryManager(std::move(queryManager));
    // Cleared only once the new manager is in place: the current result comes from a catalog call,
    // not from a prepared query.
    m_statement.SetPreparedBySQLPrepare(false);
}

// Turns a failure into a returned SQL_ERROR instead of an exception. The state has to change to
// S1, and only a StateResult can carry that change.
StateResult StatementState::CatalogFunctionReplacingManager(const char* in_className, CatalogFunctionId in_id,
                                                            const std::vector<Support::Variant>& in_arguments)
{
    try
    {
        DoExecuteCatalogFunction(in_id, in_arguments);
        return StateResult{MakeCursorState(NEED_DATA_FROM_OPEN_CURSOR), SQL_SUCCESS};
    }
    catch (...)
    {
        m_statement.ReplaceQueryManager(nullptr);
        // Has to run inside the handler, as it works on the exception being handled. Nothing is
        // rethrown, so without this call the error would be lost to the application.
        PostCurrentFailure(m_statement.GetDiagManager(), m_statement.GetLog(), in_className,
                           "ExecuteCatalogFunction");
        return StateResult{NextState(new StatementState1(m_statement)), SQL_ERROR};
    }
}

// S1 keeps its state on failure: the statement's frame posts the error.
StateResult StatementStateAllocated::ExecuteCatalogFunction(CatalogFunctionId in_id,
                                                            const std::vector<Support::Variant>& in_arguments)
{
    Enter("StatementStateAllocated", "ExecuteCatalogFunction");
    // An exception may pass through because S1 holds no earlier query that would have to be given
    // up.
    DoExecuteCatalogFunction(in_id, in_arguments);
    return StateResult{MakeCursorState(NEED_DATA_FROM_OPEN_CURSOR), SQL_SUCCESS};
}

StateResult StatementStatePrepared::ExecuteCatalogFunction(CatalogFunctionId in_id,
                                                           const std::vector<Support::Variant>& in_arguments)
{
    Enter("StatementStatePrepared", "ExecuteCatalogFunction");
    // The class name goes along so that a failure is logged under the state that took the call.
    return CatalogFunctionReplacingManager("StatementStatePrepared", in_id, in_arguments);
}

StateResult StatementStateExecuted::ExecuteCatalogFunction(CatalogFunctionId in_id,
                                                           const std::vector<Support::Variant>& in_arguments)
{
    Enter("StatementStateExecuted", "ExecuteCatalogFunction");
    return CatalogFunctionReplacingManager("StatementStateExecuted", in_id, in_arguments);
}

// Only a data source that runs statements while a cursor is open takes a
// catalog function here; any failure drops the old cursor with the manager.
StateResult StatementStateCursor::ExecuteCatalogFunction(CatalogFunctionId in_id,
                                                         const std::vector<Support::Variant>& in_arguments)
{
    Enter("StatementStateCursor", "ExecuteCatalogFunction");
    // Checked outside the try block, so a refusal leaves the open cursor as it was.
    if (!IsExecuteInCursorStateAllowed())
    {
        ThrowInvalidCursorState();
    }
    try
    {
        DoExecuteCatalogFunction(in_id, in_arguments);
        return StateResult{MakeCursorState(NEED_DATA_FROM_OPEN_CURSOR), SQL_SUCCESS};
    }
    catch (...)
    {
        return FallBackToAllocated("ExecuteCatalogFunction");
    }
}

}  // namespace ODBC
}  // namespace Orlek

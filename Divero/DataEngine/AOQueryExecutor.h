// The Divero query executor: runs one prepared statement, chooses its result set and cancels it.
#pragma once

#include "DSI/Client/DSIResults.h"
#include "DSI/IQueryExecutor.h"
#include "Divero/API/AOExecutionContext.h"
#include "Divero/DataEngine/AOCancelFlag.h"
#include "Support/AutoPtr.h"

#include <string>

namespace Orlek
{
namespace Support
{
class ILogger;
}
namespace DSI
{
class IStatement;
}

namespace Divero
{
class AOClient;
class AOPendingStops;
struct DiveroSettings;

class AOQueryExecutor : public DSI::IQueryExecutor
{
public:
    // A select-like, SHOW or DESCRIBE statement that is prepared, not executed
    // directly, runs at once; its failure is thrown from here. A cancel leaves
    // its stop request in the statement's pending stops, when given, for the
    // statement to send once the cancel has let go of the statement's locks;
    // without them it sends the request itself.
    AOQueryExecutor(DSI::IStatement& in_statement, Support::ILogger* in_log, const std::string& in_query,
                    bool in_isDirect, AOClient& in_client, const DiveroSettings& in_settings,
                    const std::string& in_catalog, bool in_isRowCount, bool in_isSelectLike,
                    AOPendingStops* in_pendingStops = nullptr);

    ~AOQueryExecutor() override;

    void CancelExecute() override;
    void ClearCancel() override;
    void PopulateParameters(DSI::IParameterManager* in_parameterManager) override;
    void PushParamData(std::uint64_t in_parameterSet, DSI::IParameterSource* in_source) override;
    void FinalizePushedParamData() override;
    void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputIter,
                 DSI::IParameterSetIter* in_outputIter, DSI::IParameterSetStatusSet* io_statusSet) override;
    DSI::IResults* GetResults() override;
    using DSI::IQueryExecutor::GetResults;
    std::uint16_t GetNumParams() override;
    bool IsBulkExecuteSupported(std::uint64_t in_parameterSetCount,
                                std::vector<DSI::IBulkParameterProcessor*>& in_processors) override;
    void ExecuteBulk(Support::IWarningListener& in_warningListener,
                     std::vector<DSI::IBulkParameterProcessor*>& in_processors,
                     DSI::IParameterSetIter& in_inputIter,
                     DSI::IParameterSetStatusSet& io_statusSet) override;

    // The result set of the query that has just run; the caller owns it.
    DSI::IResult* CreateResultSet();

    // The text that learns a select-like statement's columns without its rows.
    static std::string MakeMetadataQuery(const std::string& in_query);

private:
    // Sets the context up for one run of the text and runs it, within the statement's query timeout.
    void Run(const std::string& in_text);
    DSI::IResult* CreateStreamingResultSet();

    Support::ILogger* m_log;
    AOExecutionContext m_context;
    const std::string m_query;
    const std::string m_catalog;
    AOCancelFlag m_cancelFlag;
    DSI::IStatement& m_statement;
    AOClient& m_client;
    AOPendingStops* m_pendingStops;
    const DiveroSettings& m_settings;
    const bool m_isDirect;
    bool m_isMetadataRun;
    const bool m_isRowCount;
    const bool m_isSelectLike;
    bool m_isExecutePending;
    DSI::DSIResults m_results;
};
}  // namespace Divero
}  // namespace Orlek

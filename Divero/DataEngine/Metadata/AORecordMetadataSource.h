// The base of the catalog sources whose rows are records gathered from the service-client wrapper: the owned
// records, a forward cursor, entrance lines, and text and bad-column output.
#pragma once

#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IStatement.h"
#include "Divero/AOLogging.h"
#include "Divero/AOTextConversion.h"
#include "Divero/API/AOCatalogCallErrors.h"
#include "Divero/API/AOClient.h"
#include "Divero/DataEngine/AOQueryTimeout.h"
#include "Divero/DataEngine/Metadata/AOMetadataHelperUtilities.h"
#include "Support/AutoVector.h"
#include "Support/MessageKey.h"
#include "Support/NumberConverter.h"
#include "Support/orlek_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orlek
{
namespace Divero
{
template <typename t_Record>
class AORecordMetadataSource : public DSI::DSIMetadataSource
{
public:
    // Logs its entrance only: the rows were gathered once and are not gathered again.
    void CloseCursor() override { LogEntrance("CloseCursor"); }

    bool Move(DSI::DSIDirection in_direction, std::int64_t) override
    {
        LogEntrance("Move");
        AOMetadataHelperUtilities::CheckForwardMove(in_direction);
        if (m_cursor >= m_records.size())
        {
            return false;
        }
        m_current = m_records[m_cursor];
        ++m_cursor;
        return true;
    }

protected:
    // The statement and the wrapper are not owned and outlive the source. The requests that gather the
    // rows wait while in_shouldContinue answers true (always, when it is empty), and the statements they
    // run within the statement's query timeout as it is now.
    AORecordMetadataSource(DSI::IStatement* in_statement, const DSI::DSIMetadataRestrictions& in_restrictions,
                           AOClient* in_client, const char* in_className,
                           const AOClient::ShouldContinue& in_shouldContinue)
        : DSIMetadataSource(in_restrictions),
          m_statement(in_statement),
          m_client(in_client),
          m_shouldContinue(in_shouldContinue),
          m_queryTimeoutSeconds((nullptr == in_statement) ? 0 : QueryTimeoutOf(*in_statement)),
          m_current(nullptr),
          m_cursor(0),
          m_className(in_className)
    {
    }

    // Gathers the rows: a cancel of the statement ends the requests with HY008, whatever the metadata
    // retrieval method.
    template <typename t_Gather>
    void GatherUnlessCancelled(t_Gather in_gather)
    {
        RunCatalogRequests(m_shouldContinue, in_gather);
    }

    void LogEntrance(const char* in_function)
    {
        AO_LOG_ENTRANCE((nullptr == m_statement) ? nullptr : m_statement->GetLog(), m_className, in_function);
    }

    static bool OutputText(const Support::orlek_wstring& in_text, Support::SqlData* io_data,
                           std::int64_t in_offset, std::int64_t in_maxSize)
    {
        return DSI::DSITypeUtilities::OutputWVarCharStringData(in_text, io_data, in_offset, in_maxSize);
    }

    static bool OutputText(const std::string& in_utf8, Support::SqlData* io_data, std::int64_t in_offset,
                           std::int64_t in_maxSize)
    {
        return OutputText(FromUtf8(in_utf8), io_data, in_offset, in_maxSize);
    }

    // Before the first row there is no value: the cell is NULL. The filtered
    // result asks only while on a row; this keeps any other caller safe.
    bool IsBeforeTheRows(Support::SqlData* io_data) const
    {
        if (nullptr != m_current)
        {
            return false;
        }
        AOMetadataHelperUtilities::OutputNull(io_data);
        return true;
    }

    [[noreturn]] static void ThrowBadColumn(DSI::DSIOutputMetadataColumnTag in_tag)
    {
        ORLEK_THROW(DSI::BadColumnException(MSG_KEY("InvalidColumnNum"),
                                            {Support::NumberConverter::ConvertInt32ToWString(in_tag)}));
    }

    DSI::IStatement* m_statement;
    AOClient* m_client;
    // The statement's cancel, as the requests ask it.
    const AOClient::ShouldContinue m_shouldContinue;
    const std::uint64_t m_queryTimeoutSeconds;
    // The row last moved to; points into the records.
    t_Record* m_current;
    // In the order they were gathered.
    Support::AutoVector<t_Record> m_records;
    // The next row to move to.
    std::size_t m_cursor;

private:
    const char* m_className;
};
}  // namespace Divero
}  // namespace Orlek

/*
 * Pins down fixed values: the state, component, row and column that exception constructors fill
 * in, the codes and texts of executed statements, and the valid memory strategies. The tests are
 * independent of each other, and two of them walk a table whose rows pair an object with what its
 * getters have to give.
 */
#include "DSI/DSIException.h"
#include "DSI/DSIExceptionUtilities.h"
#include "DSI/ExecutedSQLInfo.h"
#include "DSI/MemoryManager.h"

#include <gtest/gtest.h>

using namespace Orlek::DSI;
using Orlek::Support::ErrorException;
using Orlek::Support::orlek_wstring;

namespace
{

std::string Utf8(const orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

}  // namespace

TEST(DSIExceptionTest, StatesAndComponents)
{
    const std::vector<orlek_wstring> params{orlek_wstring(L"p")};
    // Each exception is copied into a plain ErrorException, so the loop reads what the
    // constructors left in that base. Without arguments for them, row and column are -1 and the
    // component is DSI_ERROR; a leading integer, as in CallbackException(1, key, 2, 5), sets the
    // component. The catalog and cancel exceptions bring states of their own.
    const struct
    {
        ErrorException m_exception;
        Orlek::Support::DiagState m_state;
        std::int32_t m_component;
        std::int64_t m_row;
        std::int32_t m_column;
    } cases[] = {
        {DSIException(orlek_wstring(L"K")), Orlek::Support::DIAG_GENERAL_ERROR, Orlek::Support::DSI_ERROR, -1,
         -1},
        {DSIException(orlek_wstring(L"K"), params, 4, 2), Orlek::Support::DIAG_GENERAL_ERROR,
         Orlek::Support::DSI_ERROR, 4, 2},
        {DSIException(Orlek::Support::DIAG_INVALID_AUTH_SPEC, orlek_wstring(L"K"), params),
         Orlek::Support::DIAG_INVALID_AUTH_SPEC, Orlek::Support::DSI_ERROR, -1, -1},
        {BadColumnException(orlek_wstring(L"K"), params, 1, 3), Orlek::Support::DIAG_GENERAL_ERROR,
         Orlek::Support::DSI_ERROR, 1, 3},
        {CallbackException(1, orlek_wstring(L"K"), 2, 5), Orlek::Support::DIAG_GENERAL_ERROR, 1, 2, 5},
        {NoDataInputParamException(1, orlek_wstring(L"K")), Orlek::Support::DIAG_GENERAL_ERROR, 1, -1, -1},
        {WriteToInputParamException(1, orlek_wstring(L"K"), 3, 4), Orlek::Support::DIAG_GENERAL_ERROR, 1, 3,
         4},
        {InvalidCatalogException(2, orlek_wstring(L"K"), params), Orlek::Support::DIAG_INVALID_CATALOG_NAME,
         2, -1, -1},
        {OperationCanceledException(1, orlek_wstring(L"K")), Orlek::Support::DIAG_OPERATION_CANCELED, 1, -1,
         -1},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.m_state, entry.m_exception.GetStateKey());
        EXPECT_EQ(entry.m_component, entry.m_exception.GetComponentId());
        EXPECT_EQ(entry.m_row, entry.m_exception.GetRowNumber());
        EXPECT_EQ(entry.m_column, entry.m_exception.GetColumnNumber());
    }
    // Here the getter returns finished text instead of a key, so callers have to ask
    // HasPreformattedMessage before they look it up.
    const DSIException ready(true, orlek_wstring(L"ready text"), -1);
    EXPECT_TRUE(ready.HasPreformattedMessage());
    EXPECT_EQ("ready text", Utf8(ready.GetMessageKeyOrText()));
}

TEST(DSIExceptionUtilitiesTest, MissingRequiredSettingIs28000)
{
    try
    {
        DSIExceptionUtilities::DSIThrowRequiredSettingNotFoundException(orlek_wstring(L"UID"));
    }
    catch (const DSIException& e)
    {
        EXPECT_EQ(Orlek::Support::DIAG_INVALID_AUTH_SPEC, e.GetStateKey());
        EXPECT_EQ("DSIReqSettingNotFound", Utf8(e.GetMessageKeyOrText()));
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ("UID", Utf8(e.GetMessageParams()[0]));
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
        // Leaves the test once the exception has been checked; FAIL below is reached only if
        // nothing was thrown.
        return;
    }
    FAIL() << "no exception";
}

TEST(ExecutedSQLInfoTest, DynamicFunctionCodes)
{
    // The code alone does not identify a statement: UPDATE WHERE and UPSERT both give 82, and only
    // the text tells them apart. The unknown statement has code 0 and an empty text.
    const struct
    {
        const ExecutedSQLInfo& m_info;
        std::int16_t m_code;
        const char* m_text;
    } cases[] = {{ExecutedSQLInfo::ALTER_TABLE(), 4, "ALTER TABLE"},
                 {ExecutedSQLInfo::CREATE_INDEX(), -1, "CREATE INDEX"},
                 {ExecutedSQLInfo::DROP_INDEX(), -2, "DROP INDEX"},
                 {ExecutedSQLInfo::SELECT_CURSOR(), 85, "SELECT CURSOR"},
                 {ExecutedSQLInfo::UPDATE_WHERE(), 82, "UPDATE WHERE"},
                 {ExecutedSQLInfo::UPSERT(), 82, "UPSERT"},
                 {ExecutedSQLInfo::CALL(), 7, "CALL"},
                 {ExecutedSQLInfo::UNKNOWN_STATEMENT(), 0, ""}};
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.m_code, entry.m_info.GetCode()) << entry.m_text;
        EXPECT_EQ(entry.m_text, Utf8(entry.m_info.GetDescription()));
    }
    const ExecutedSQLInfo unset;
    EXPECT_EQ(0, unset.GetCode());
    // An empty description and a null one are different states; a default object has to give a
    // string that is not null.
    EXPECT_FALSE(unset.GetDescription().IsNull());
}

TEST(MemoryManagerTest, ValidStrategies)
{
    // Runs past both ends of the valid range 1 to 3, with 0 below it and 4 and 5 above.
    for (std::uint16_t strategy = 0; strategy < 6; ++strategy)
    {
        EXPECT_EQ((strategy >= 1) && (strategy <= 3), MemoryManager::IsValidMemoryStrategy(strategy))
            << strategy;
    }
    EXPECT_STREQ("DSIMemAllocErr", MF_EK_MEM_ALLOC_ERROR);
    EXPECT_STREQ("SwapInvalidColumnNum", SWP_INVALID_COL_NUM);
}

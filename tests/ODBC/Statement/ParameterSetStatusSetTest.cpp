// Parameter-set statuses: ignored rows left out of the numbering, final errors, processed counts.
#include "StatementTestSupport.h"

#include "DSI/DSIException.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <vector>

namespace
{

using Orlek::DSI::DSI_PARAM_SET_ERROR;
using Orlek::DSI::DSI_PARAM_SET_SUCCESS;
using Orlek::DSI::DSI_PARAM_SET_SUCCESS_WITH_INFO;
using Orlek::DSI::DSI_PARAM_SET_UNUSED;
using Orlek::ODBC::ParameterSetStatusSet;

// Builds status sets straight from the statement's descriptors, without running a query, so that
// numbering and counting can be tested alone.
class ParameterSetStatusSetTest : public OdbcTest::StatementTest
{
protected:
    // The attributes are set before the status set is built, as its constructor works from the
    // descriptors. Only addresses are stored, so both arrays must outlive the result. Null
    // operations mean that no row is ignored.
    std::unique_ptr<ParameterSetStatusSet> Make(std::vector<SQLUSMALLINT>* io_operations,
                                                SQLUSMALLINT* io_statuses, std::uint64_t in_size)
    {
        EXPECT_EQ(SQL_SUCCESS,
                  Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAM_OPERATION_PTR,
                                         (nullptr == io_operations) ? nullptr : io_operations->data(), 0));
        EXPECT_EQ(SQL_SUCCESS, Stmt().SQLSetStmtAttrW(SQL_ATTR_PARAM_STATUS_PTR, io_statuses, 0));
        return std::unique_ptr<ParameterSetStatusSet>(
            new ParameterSetStatusSet(nullptr, in_size, *Stmt().GetIPD(), *Stmt().GetAPD()));
    }
};

// Rows 2 and 3 are ignored, so the data source's sets 1, 2 and 3 are the application's rows 1, 4
// and 5.
TEST_F(ParameterSetStatusSetTest, IgnoredRowsAreLeftOutOfTheNumbering)
{
    std::vector<SQLUSMALLINT> operations = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_IGNORE,
                                            SQL_PARAM_PROCEED, SQL_PARAM_PROCEED};
    SQLUSMALLINT statuses[5] = {};
    std::unique_ptr<ParameterSetStatusSet> set = Make(&operations, statuses, 5);
    EXPECT_EQ(3u, set->GetStatusSetCount());
    EXPECT_EQ(1, set->MapDSIIParameterSetToApplicationParameterSet(1));
    EXPECT_EQ(4, set->MapDSIIParameterSetToApplicationParameterSet(2));
    EXPECT_EQ(5, set->MapDSIIParameterSetToApplicationParameterSet(3));
    EXPECT_EQ(1, set->MapDSIIParameterSetToApplicationParameterSet(1)) << "an earlier chunk is found again";
    EXPECT_EQ(-1, set->MapDSIIParameterSetToApplicationParameterSet(-1));
    EXPECT_EQ(7, set->MapDSIIParameterSetToApplicationParameterSet(7)) << "outside the count: kept, no abort";
    // The array was zeroed, and zero is SQL_PARAM_SUCCESS, so finding SQL_PARAM_UNUSED proves that
    // building the set wrote every entry.
    for (SQLUSMALLINT status : statuses)
    {
        EXPECT_EQ(SQL_PARAM_UNUSED, status);
    }

    ParameterSetStatusSet::ParameterSetIterator iterator(*set);
    std::vector<std::uint64_t> rows;
    // The iterator starts before the first set, so Next has to be called before a row can be read.
    while (iterator.Next())
    {
        rows.push_back(iterator.GetCurrentRow());
    }
    EXPECT_EQ((std::vector<std::uint64_t>{1, 4, 5}), rows);
}

// Three sets run and row 4 is ignored. If the third set succeeds, the ignored row behind it counts
// too and 4 rows are processed. If it fails, the count ends at row 3.
TEST_F(ParameterSetStatusSetTest, ProcessedCountsCoverTrailingIgnoredRowsUnlessTheLastSetFailed)
{
    struct Case
    {
        const char* name;
        Orlek::DSI::DSIParamSetStatus third;
        std::uint64_t processed;
        bool anyFailed;
    };
    const Case cases[] = {
        {"all succeed", DSI_PARAM_SET_SUCCESS, 4, false},
        {"the third fails", DSI_PARAM_SET_ERROR, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SQLUSMALLINT> operations = {SQL_PARAM_PROCEED, SQL_PARAM_PROCEED, SQL_PARAM_PROCEED,
                                                SQL_PARAM_IGNORE};
        SQLUSMALLINT statuses[4] = {};
        std::unique_ptr<ParameterSetStatusSet> set = Make(&operations, statuses, 4);
        set->SetStatus(1, DSI_PARAM_SET_SUCCESS);
        set->SetStatus(2, DSI_PARAM_SET_SUCCESS_WITH_INFO);
        set->SetStatus(3, c.third);
        EXPECT_EQ(c.processed, set->GetParamsProcessed());
        EXPECT_EQ(c.anyFailed, set->AnyFailed());
        EXPECT_TRUE(set->AnySucceeded());
        EXPECT_EQ(SQL_PARAM_SUCCESS_WITH_INFO, statuses[1]);
        EXPECT_EQ(SQL_PARAM_UNUSED, statuses[3]);
    }
}

// A status can rise from success to information or error, but a later success does not lower it
// again.
TEST_F(ParameterSetStatusSetTest, AnErrorIsFinalAndSuccessNeverDowngradesInformation)
{
    // No application array is given, so the statuses must be held by the set itself.
    std::unique_ptr<ParameterSetStatusSet> set = Make(nullptr, nullptr, 3);
    set->SetStatus(2, DSI_PARAM_SET_ERROR);
    set->SetStatus(2, DSI_PARAM_SET_SUCCESS);
    EXPECT_EQ(DSI_PARAM_SET_ERROR, set->GetStatus(2)) << "kept in the set's own array";
    set->SetStatus(1, DSI_PARAM_SET_SUCCESS_WITH_INFO);
    set->SetStatus(1, DSI_PARAM_SET_SUCCESS);
    EXPECT_EQ(DSI_PARAM_SET_SUCCESS_WITH_INFO, set->GetStatus(1));
    // The count runs up to the last set that has a status: set 3 has none, so it is 2, with the
    // failed set included.
    EXPECT_EQ(2u, set->GetParamsProcessed());
    // Unlike success, the unused status does replace the earlier one. That leaves no successful
    // set, because set 2 failed.
    set->SetStatus(1, DSI_PARAM_SET_UNUSED);
    EXPECT_EQ(DSI_PARAM_SET_UNUSED, set->GetStatus(1));
    EXPECT_FALSE(set->AnySucceeded());
    // A value outside the known statuses is rejected with an exception and not stored.
    EXPECT_THROW(set->SetStatus(3, static_cast<Orlek::DSI::DSIParamSetStatus>(9)),
                 Orlek::DSI::CallbackException);
}

// Sets 2 and 3 have no status yet, so the count stays at 1 even though the set was made for 3
// rows.
TEST_F(ParameterSetStatusSetTest, OnlyTheFirstOfThreeSetsProcessedCountsOne)
{
    SQLUSMALLINT statuses[3] = {};
    std::unique_ptr<ParameterSetStatusSet> set = Make(nullptr, statuses, 3);
    set->SetStatus(1, DSI_PARAM_SET_SUCCESS);
    EXPECT_EQ(1u, set->GetParamsProcessed());
    EXPECT_EQ(SQL_PARAM_SUCCESS, statuses[0]);
}

// With no set to run, both ignored rows count as processed, and having nothing to run is not a
// failure.
TEST_F(ParameterSetStatusSetTest, AllRowsIgnoredIsAnEmptySetThatProcessedEverything)
{
    std::vector<SQLUSMALLINT> operations = {SQL_PARAM_IGNORE, SQL_PARAM_IGNORE};
    std::unique_ptr<ParameterSetStatusSet> set = Make(&operations, nullptr, 2);
    EXPECT_TRUE(set->IsEmpty());
    EXPECT_EQ(2u, set->GetParamsProcessed());
    EXPECT_FALSE(set->AnyFailed());
}

}  // namespace

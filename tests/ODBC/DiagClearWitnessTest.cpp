// A clear of a handle's records, as a test host's witness sees it: numbered once the clear has looked at
// the calls that posted them and before any of them goes, so that a reader who finds them gone (without
// the records' lock, as SQLGetDiagRec does on a handle with nothing posted) finds the clear numbered. The
// fuzzer orders such a clear after the exit of the call whose records it took by that number alone.
#include "OdbcTestSupport.h"

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "Support/CancelWitness.h"
#include "Support/CancelWitnessRecord.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

using Orlek::ODBC::DiagManager;
using Orlek::Support::CancelWitness;

namespace
{

// What the witness saw of the clears of the watched records.
struct Watch
{
    const DiagManager* m_records = nullptr;
    const void* m_key = nullptr;
    int m_clears = 0;
    bool m_wereGoneWhenNumbered = false;
};

Watch s_watch;

void Witnessed(int in_kind, const void* in_key, std::uint64_t, std::uint32_t)
{
    if ((ORLEK_WITNESSED_CLEAR == in_kind) && (nullptr != s_watch.m_records) && (in_key == s_watch.m_key))
    {
        ++s_watch.m_clears;
        s_watch.m_wereGoneWhenNumbered = s_watch.m_wereGoneWhenNumbered || s_watch.m_records->HasNoRecords();
    }
}

}  // namespace

// Installed by these tests only, each in its own run.
orlek_cancel_witness s_witness = {&Witnessed, 0, 0};

namespace
{

class DiagClearWitnessTest : public OdbcTest::EnvironmentTest
{
protected:
    void SetUp() override
    {
        OdbcTest::EnvironmentTest::SetUp();
        CancelWitness::Install(&s_witness);
        Diag().SetHandleNumber(&m_key);
        s_watch = Watch();
        s_watch.m_records = &Diag();
        s_watch.m_key = &m_key;
    }

    void TearDown() override
    {
        s_watch = Watch();
        CancelWitness::Install(nullptr);
        Diag().Clear();
        Diag().SetHandleNumber(m_env);
        OdbcTest::EnvironmentTest::TearDown();
    }

    void PostRefusalAside()
    {
        Orlek::Support::ErrorException refusal(true, Orlek::Support::DIAG_FUNC_SQNCE_ERR, 9,
                                               Orlek::Support::orlek_wstring("refused beside a run"));
        Diag().PostErrorAside(refusal);
    }

    int m_key = 0;
};

}  // namespace

TEST_F(DiagClearWitnessTest, AClearIsNumberedBeforeAReaderCanFindTheRecordsGone)
{
    // Every record goes; then one of two, the refusal beside a run staying.
    Diag().PostPreformattedError(Orlek::Support::DIAG_GENERAL_ERROR, 7, Orlek::Support::orlek_wstring("one"), -1, -1);
    Diag().Clear();
    EXPECT_EQ(1, s_watch.m_clears);
    EXPECT_FALSE(s_watch.m_wereGoneWhenNumbered);
    EXPECT_TRUE(Diag().HasNoRecords());

    PostRefusalAside();
    Diag().PostPreformattedError(Orlek::Support::DIAG_GENERAL_ERROR, 7, Orlek::Support::orlek_wstring("two"), -1, -1);
    Diag().ClearAllButAside();
    EXPECT_EQ(2, s_watch.m_clears);
    EXPECT_FALSE(s_watch.m_wereGoneWhenNumbered);
    EXPECT_FALSE(Diag().HasNoRecords());
}

// Refusals beside a run make room for the next by taking the oldest whose call has returned: a clear too.
TEST_F(DiagClearWitnessTest, ARefusalThatTakesAReturnedCallsRefusalIsNumberedAsAClear)
{
    int refusals = 0;
    while ((0 == s_watch.m_clears) && (refusals < 1000))
    {
        PostRefusalAside();
        ++refusals;
    }
    EXPECT_EQ(1, s_watch.m_clears);
    EXPECT_FALSE(s_watch.m_wereGoneWhenNumbered);
    EXPECT_LT(refusals, 1000);
}

// SQLSTATE mapping: 3.x to 2.x forms, origins and the ODBC-specific states.
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/StateUtilities.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using Orlek::ODBC::StateUtilities;
using Orlek::Support::DiagState;
using Orlek::Support::SQLState;

namespace
{

std::string To2x(const char* in_state)
{
    return StateUtilities::ConvertODBC3xTo2xState(SQLState(in_state)).c_str();
}

}  // namespace

TEST(StateUtilitiesTest, ODBC2FormsOfODBC3States)
{
    struct Case
    {
        const char* odbc3;
        const char* odbc2;
    };
    // The table mixes states that change with states that stay: 01S02 keeps its form while 01S07,
    // of the same class, falls to 01000. A rule by class alone would therefore not pass.
    const Case cases[] = {{"HY000", "S1000"},
                          {"42S02", "S0002"},
                          {"07009", "S1002"},
                          {"42000", "37000"},
                          {"01S02", "01S02"},
                          {"01S07", "01000"},
                          {"22018", "22005"},
                          {"07005", "24000"},
                          {"HY024", "S1000"},
                          {"HY001", "S1001"},
                          {"HY092", "S1092"},
                          {"HY106", "S1106"},
                          {"HY111", "S1111"},
                          {"HYC00", "S1C00"},
                          {"HYT01", "S1T01"},
                          {"IM009", "IM009"},
                          {"08S01", "08S01"},
                          // Not in the map: the class decides.
                          {"40002", "S1000"},
                          {"01XYZ", "01000"},
                          {"58000", "S1000"}};
    for (const Case& c : cases)
    {
        // Names the state in a failure message, which the shared assertion below could not do.
        SCOPED_TRACE(c.odbc3);
        EXPECT_EQ(c.odbc2, To2x(c.odbc3));
    }
}

TEST(StateUtilitiesTest, EveryStateOfTheTableButOneIsMapped)
{
    // Only 40002 falls back; every other 3.x state has an entry of its own, so
    // a state whose 2.x form is the default must be one that maps there.
    int fallbacks = 0;
    // The enumeration is walked as integers with both ends included, so FIRST_WARNING and
    // LAST_ERROR must stay its outer values when a state is added.
    for (int state = Orlek::Support::FIRST_WARNING; state <= Orlek::Support::LAST_ERROR; ++state)
    {
        const SQLState odbc3 = StateUtilities::GetODBC3xState(static_cast<DiagState>(state));
        const std::string odbc2 = StateUtilities::ConvertODBC3xTo2xState(odbc3).c_str();
        // A SQLSTATE has five characters, so an empty or cut answer fails here for any key.
        EXPECT_EQ(5u, odbc2.size());
        if (std::string("40002") == odbc3.c_str())
        {
            // Counts the keys whose 3.x state is 40002. The final 1 shows that exactly one key has
            // it, and that the loop did reach it.
            ++fallbacks;
            EXPECT_EQ("S1000", odbc2);
        }
    }
    EXPECT_EQ(1, fallbacks);
}

TEST(StateUtilitiesTest, ClassAndSubclassOrigins)
{
    struct Case
    {
        DiagState state;
        const char* classOrigin;
        const char* subclassOrigin;
    };
    // The two origins are independent. HY000 and HYT00 share a class origin but differ in subclass
    // origin, and IM009 has an ODBC class with an ISO subclass, so neither can be derived from the
    // other.
    const Case cases[] = {
        {Orlek::Support::DIAG_DIALOG_FAILED, "ODBC 3.0", "ODBC 3.0"},                // IM008
        {Orlek::Support::DIAG_TRANSLATION_DLL_LOAD_FAILED, "ODBC 3.0", "ISO 9075"},  // IM009
        {Orlek::Support::DIAG_GENERAL_ERROR, "ISO 9075", "ISO 9075"},                // HY000
        {Orlek::Support::DIAG_TIMEOUT_EXPIRED, "ISO 9075", "ODBC 3.0"},              // HYT00
        {Orlek::Support::DIAG_OPT_VAL_CHANGED, "ISO 9075", "ODBC 3.0"},              // 01S02
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        // The class origin is asked by SQLSTATE and the subclass origin by key, hence the
        // conversion in one call only. STREQ compares the characters, where EQ would compare
        // pointers.
        EXPECT_STREQ(c.classOrigin, StateUtilities::GetClassOrigin(StateUtilities::GetODBC3xState(c.state)));
        EXPECT_STREQ(c.subclassOrigin, StateUtilities::GetSubclassOrigin(c.state));
    }
}

TEST(StateUtilitiesTest, ThirtyThreeStatesAreODBCSpecific)
{
    int count = 0;
    for (int state = Orlek::Support::FIRST_WARNING; state <= Orlek::Support::LAST_ERROR; ++state)
    {
        count += StateUtilities::IsStateODBCSpecific(static_cast<DiagState>(state)) ? 1 : 0;
    }
    EXPECT_EQ(33, count);
    // A total of 33 does not show which states were counted, so single keys are checked too, among
    // them DIAG_INVALID and a bare number cast to the enumeration.
    EXPECT_FALSE(StateUtilities::IsStateODBCSpecific(Orlek::Support::DIAG_INVALID));
    EXPECT_FALSE(StateUtilities::IsStateODBCSpecific(static_cast<DiagState>(107)));
    EXPECT_TRUE(StateUtilities::IsStateODBCSpecific(Orlek::Support::DIAG_COLUMN_NOT_FOUND));
    // IM009 is not ODBC-specific, in step with its ISO 9075 subclass origin in the test above.
    EXPECT_FALSE(StateUtilities::IsStateODBCSpecific(Orlek::Support::DIAG_TRANSLATION_DLL_LOAD_FAILED));
}

TEST(ODBCExceptionsTest, RefusalsAreGeneralErrorsOfTheODBCComponent)
{
    const Orlek::ODBC::ODBCInternalException internal(Orlek::Support::orlek_wstring("AllocNonConnInEnv"));
    const Orlek::ODBC::NoDataException noData(Orlek::Support::orlek_wstring("AttrValNotFound"));
    const Orlek::ODBC::InvalidCTypeException cType(Orlek::Support::orlek_wstring("K"));
    // The list type is spelled out because the three addresses have different types, from which no
    // common base pointer would be deduced.
    for (const Orlek::Support::ErrorException* e :
         std::initializer_list<const Orlek::Support::ErrorException*>{&internal, &noData, &cType})
    {
        EXPECT_EQ(Orlek::Support::DIAG_GENERAL_ERROR, e->GetStateKey());
        EXPECT_EQ(Orlek::Support::ODBC_ERROR, e->GetComponentId());
        // These constructors receive no position, and -1 is what both getters then answer.
        EXPECT_EQ(-1, e->GetRowNumber());
        EXPECT_EQ(-1, e->GetColumnNumber());
    }
    // The leading false makes it a warning; 4 and 2 are the row and the column, in that order.
    const Orlek::ODBC::DataWarningOrError warning(false, Orlek::Support::DIAG_STR_RIGHT_TRUNC_WARNING,
                                                  Orlek::Support::orlek_wstring("StrRightTruncWarn"), 4, 2);
    EXPECT_FALSE(warning.IsError());
    EXPECT_EQ(4, warning.GetRowNumber());
    EXPECT_EQ(2, warning.GetColumnNumber());
}

// The processor time of a connection's teardown against its number of statements: printed, with a check
// that it grows about linearly, so that a step going quadratic again fails.
#include "../ConnectionTestSupport.h"
#include "ODBC/Attributes/ConnectionAttributes.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace OdbcTest;

namespace
{

// Four times the statements: linear steps take about four times as long, a quadratic one sixteen times.
const int FEW = 8000;
const int MANY = 32000;
const double MOST_RATIO = 8.0;
const int ROUNDS = 3;

double ThreadSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + (static_cast<double>(now.tv_nsec) / 1e9);
}

// The calling thread's own processor time: a machine busy with other work stretches the wall-clock
// time of a step, not this.
double SecondsOf(const std::function<void()>& in_step)
{
    const double start = ThreadSeconds();
    in_step();
    return ThreadSeconds() - start;
}

class TeardownScalingTest : public ConnectionTest
{
protected:
    // A connected connection of its own with in_count statements.
    SQLHANDLE ConnectedWith(int in_count)
    {
        SQLHANDLE dbc = nullptr;
        EXPECT_EQ(SQL_SUCCESS, SQLAllocHandle(SQL_HANDLE_DBC, m_env, &dbc));
        SQLCHAR text[] = "DSN=Sales";
        EXPECT_EQ(SQL_SUCCESS, SQLDriverConnect(dbc, nullptr, text, SQL_NTS, nullptr, 0, nullptr,
                                                SQL_DRIVER_NOPROMPT));
        for (int i = 0; i < in_count; ++i)
        {
            SQLHANDLE stmt = nullptr;
            if (SQL_SUCCESS != SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt))
            {
                ADD_FAILURE() << "statement " << i;
                break;
            }
        }
        return dbc;
    }

    // The best of ROUNDS teardowns of a connection with in_count statements.
    double BestTeardown(bool in_isFree, int in_count)
    {
        double best = 0;
        for (int round = 0; round < ROUNDS; ++round)
        {
            SQLHANDLE dbc = ConnectedWith(in_count);
            const double seconds = SecondsOf(
                [&]()
                {
                    EXPECT_EQ(SQL_SUCCESS, in_isFree ? SQLFreeHandle(SQL_HANDLE_DBC, dbc) : SQLDisconnect(dbc));
                });
            if (!in_isFree)
            {
                EXPECT_EQ(SQL_SUCCESS, SQLFreeHandle(SQL_HANDLE_DBC, dbc));
            }
            best = (0 == round) ? seconds : std::min(best, seconds);
        }
        return best;
    }
};

class NoticeNothing : public Orlek::ODBC::IAttributeChangedListener
{
public:
    void AttributeChanged(SQLINTEGER, SQLPOINTER, SQLINTEGER) override {}
};

}  // namespace

// SQLDisconnect and the free of a connected connection (which disconnects it too).
TEST_F(TeardownScalingTest, ConnectionTeardownGrowsLinearlyWithItsStatements)
{
    for (const bool isFree : {false, true})
    {
        const char* name = isFree ? "SQLFreeHandle(SQL_HANDLE_DBC), connected" : "SQLDisconnect";
        const double few = BestTeardown(isFree, FEW);
        const double many = BestTeardown(isFree, MANY);
        std::printf("%s: %d statements %.3f s, %d statements %.3f s (x%.1f)\n", name, FEW, few, MANY, many,
                    many / few);
        EXPECT_LT(many, MOST_RATIO * few) << name;
    }
}

// A connection's attributes hear from each of its statements' attributes: each statement that goes
// takes its own listener out, in the order they came or any other.
TEST_F(TeardownScalingTest, ListenersLeaveTheConnectionAttributesInLinearTime)
{
    // Eight times the listeners: eight times as long when linear, sixty-four times when quadratic.
    const int FEW_LISTENERS = 25000;
    const int MANY_LISTENERS = 200000;
    const double MOST_LISTENER_RATIO = 24.0;
    Orlek::ODBC::ConnectionAttributes& attributes = *Conn().GetAttributes();
    std::vector<NoticeNothing> listeners(MANY_LISTENERS);
    auto best = [&](int in_count)
    {
        double seconds = 0;
        for (int round = 0; round < ROUNDS; ++round)
        {
            for (int i = 0; i < in_count; ++i)
            {
                attributes.RegisterListener(&listeners[i]);
            }
            const double taken = SecondsOf(
                [&]()
                {
                    for (int i = 0; i < in_count; ++i)
                    {
                        attributes.UnregisterListener(&listeners[i]);
                    }
                });
            seconds = (0 == round) ? taken : std::min(seconds, taken);
        }
        return seconds;
    };
    const double few = best(FEW_LISTENERS);
    const double many = best(MANY_LISTENERS);
    std::printf("listeners leaving: %d %.4f s, %d %.4f s (x%.1f)\n", FEW_LISTENERS, few, MANY_LISTENERS, many,
                many / few);
    EXPECT_LT(many, MOST_LISTENER_RATIO * few);
}

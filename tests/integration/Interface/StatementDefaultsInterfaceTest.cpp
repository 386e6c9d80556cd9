// Statement attributes set on a connection of the test library, by the ANSI and the wide call: both driver
// managers hand SQLSetConnectAttr and SQLGetConnectAttr of a statement attribute to the driver (neither
// keeps the value itself), so every variant reaches the driver's answers; iODBC turns the ANSI calls into
// the driver's wide ones.
#include "integration/Support/StatementDefaultsCheck.h"

using namespace InterfaceTest;

namespace
{

class StatementDefaultsInterfaceTest : public ConnectedStatementTest
{
};

}  // namespace

TEST_F(StatementDefaultsInterfaceTest, TheConnectionAnswersItsStatementDefaultsAndItsStatementsTakeThem)
{
    ExpectStatementDefaultsOfTheConnection(m_handles.m_dbc, m_stmt);
}

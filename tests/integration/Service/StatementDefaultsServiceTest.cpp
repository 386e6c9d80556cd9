// Statement attributes set on a connection of the Divero driver, by the ANSI and the wide call: the
// Divero statement keeps the query timeout and row limit its connection gives it.
#include "integration/Service/ServiceTestSupport.h"
#include "integration/Support/StatementDefaultsCheck.h"

using namespace InterfaceTest;

namespace
{

class StatementDefaultsServiceTest : public ServiceTest
{
};

}  // namespace

TEST_F(StatementDefaultsServiceTest, TheConnectionAnswersItsStatementDefaultsAndItsStatementsTakeThem)
{
    ExpectStatementDefaultsOfTheConnection(m_handles.m_dbc, m_stmt);
}

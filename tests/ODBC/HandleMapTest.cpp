// Handle numbers: one sequence for all kinds, freed numbers reused first in order.
#include "ODBC/Driver/AppDescriptorHandleMap.h"
#include "ODBC/Driver/ConnectionHandleMap.h"
#include "ODBC/Driver/EnvironmentHandleMap.h"
#include "ODBC/Driver/HandleGenerator.h"
#include "ODBC/Driver/ImplDescriptorHandleMap.h"
#include "ODBC/Driver/StatementHandleMap.h"
#include "Support/ErrorException.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Orlek::ODBC;

namespace
{

// Stand-ins: the maps only keep pointers and never look behind them.
template <typename T>
T* Object(std::uintptr_t in_tag)
{
    return reinterpret_cast<T*>(in_tag * 16);
}

std::uintptr_t Number(void* in_handle)
{
    return reinterpret_cast<std::uintptr_t>(in_handle);
}

class HandleMapTest : public ::testing::Test
{
protected:
    HandleGenerator<void*> m_generator;
    EnvironmentHandleMap m_environments{&m_generator};
    ConnectionHandleMap m_connections{&m_generator};
    StatementHandleMap m_statements{&m_generator};
    AppDescriptorHandleMap m_appDescriptors{&m_generator};
    ImplDescriptorHandleMap m_implDescriptors{&m_generator};
};

}  // namespace

TEST_F(HandleMapTest, KindsShareOneSequenceFromOne)
{
    EXPECT_EQ(1u, Number(m_environments.AddEnvironment(Object<Environment>(1))));
    EXPECT_EQ(2u, Number(m_connections.AddConnection(Object<Connection>(2))));
    void* statement = m_statements.GenerateStatementHandle();
    EXPECT_EQ(3u, Number(statement));
    for (std::uintptr_t expected = 4; expected <= 7; ++expected)
    {
        EXPECT_EQ(expected, Number(m_appDescriptors.GenerateDescriptorHandle()));
    }
}

TEST_F(HandleMapTest, FreedNumbersComeBackFirstInTheOrderFreed)
{
    for (std::uintptr_t i = 1; i <= 5; ++i)
    {
        m_environments.AddEnvironment(Object<Environment>(i));
    }
    m_environments.RemoveEnvironment(reinterpret_cast<void*>(5));
    m_environments.RemoveEnvironment(reinterpret_cast<void*>(3));
    // Any kind takes the freed numbers.
    EXPECT_EQ(5u, Number(m_connections.AddConnection(Object<Connection>(9))));
    EXPECT_EQ(3u, Number(m_statements.GenerateStatementHandle()));
    EXPECT_EQ(6u, Number(m_environments.AddEnvironment(Object<Environment>(6))));
}

TEST_F(HandleMapTest, HandlesMapOnlyInTheirOwnKind)
{
    void* environment = m_environments.AddEnvironment(Object<Environment>(1));
    void* statement = m_statements.GenerateStatementHandle();
    m_statements.AddStatement(statement, Object<Statement>(2));

    EXPECT_EQ(Object<Environment>(1), m_environments.MapEnvironmentHandle(environment));
    EXPECT_EQ(Object<Statement>(2), m_statements.MapStatementHandle(statement));
    EXPECT_EQ(nullptr, m_connections.MapConnectionHandle(statement));
    EXPECT_EQ(nullptr, m_statements.MapStatementHandle(environment));
    EXPECT_EQ(nullptr, m_environments.MapEnvironmentHandle(nullptr));
    EXPECT_EQ(nullptr, m_environments.MapEnvironmentHandle(reinterpret_cast<void*>(99)));
}

TEST_F(HandleMapTest, ReissuedStatementNumberBelongsToTheDescriptor)
{
    void* statement = m_statements.GenerateStatementHandle();
    m_statements.AddStatement(statement, Object<Statement>(1));
    EXPECT_EQ(Object<Statement>(1), m_statements.MapStatementHandle(statement));
    m_statements.RemoveStatement(statement);

    void* descriptor = m_appDescriptors.GenerateDescriptorHandle();
    ASSERT_EQ(statement, descriptor);
    m_appDescriptors.AddDescriptor(descriptor, Object<AppDescriptor>(2));
    EXPECT_EQ(nullptr, m_statements.MapStatementHandle(statement));
    EXPECT_EQ(Object<AppDescriptor>(2), m_appDescriptors.MapDescriptorHandle(descriptor));
    EXPECT_EQ(nullptr, m_implDescriptors.MapDescriptorHandle(descriptor));
}

TEST_F(HandleMapTest, AddingAMappedHandleKeepsTheFirstObject)
{
    void* statement = m_statements.GenerateStatementHandle();
    m_statements.AddStatement(statement, Object<Statement>(1));
    m_statements.AddStatement(statement, Object<Statement>(2));
    EXPECT_EQ(Object<Statement>(1), m_statements.MapStatementHandle(statement));

    void* descriptor = m_appDescriptors.GenerateDescriptorHandle();
    m_implDescriptors.AddDescriptor(descriptor, Object<Descriptor>(3));
    m_implDescriptors.AddDescriptor(descriptor, Object<Descriptor>(4));
    EXPECT_EQ(Object<Descriptor>(3), m_implDescriptors.MapDescriptorHandle(descriptor));
}

TEST_F(HandleMapTest, RemovalEmptiesTheCacheOfOtherHandles)
{
    void* first = m_environments.AddEnvironment(Object<Environment>(1));
    void* second = m_environments.AddEnvironment(Object<Environment>(2));
    EXPECT_EQ(Object<Environment>(1), m_environments.MapEnvironmentHandle(first));
    EXPECT_EQ(Object<Environment>(1), m_environments.MapEnvironmentHandle(first));
    m_environments.RemoveEnvironment(second);
    EXPECT_EQ(Object<Environment>(1), m_environments.MapEnvironmentHandle(first));
    EXPECT_EQ(nullptr, m_environments.MapEnvironmentHandle(second));
    // A removed cached handle is not answered from the cache.
    m_environments.RemoveEnvironment(first);
    EXPECT_EQ(nullptr, m_environments.MapEnvironmentHandle(first));
}

TEST_F(HandleMapTest, ExhaustedNumbersRefuseWithHY014)
{
    HandleGenerator<void*> small(2);
    EnvironmentHandleMap environments(&small);
    environments.AddEnvironment(Object<Environment>(1));
    environments.AddEnvironment(Object<Environment>(2));
    try
    {
        environments.AddEnvironment(Object<Environment>(3));
        FAIL() << "a third number was issued";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(Orlek::Support::DIAG_HANDLE_LIMIT_EXCEEDED, e.GetStateKey());
        EXPECT_EQ("TooManyHandles", e.GetMessageKeyOrText().GetAsAnsiString(Orlek::Support::ENC_UTF8));
    }
    EXPECT_EQ(nullptr, environments.MapEnvironmentHandle(reinterpret_cast<void*>(3)));
    // A number given back can be issued again.
    environments.RemoveEnvironment(reinterpret_cast<void*>(1));
    EXPECT_EQ(1u, Number(environments.AddEnvironment(Object<Environment>(4))));
}

TEST(HandleGeneratorTest, FullRangeStopsWhenTheCounterWraps)
{
    HandleGenerator<void*> generator;
    EXPECT_EQ(1u, Number(generator.GenerateHandle()));
    HandleGenerator<void*> tiny(1);
    EXPECT_EQ(1u, Number(tiny.GenerateHandle()));
    EXPECT_EQ(nullptr, tiny.GenerateHandle());
}

TEST(AppDescriptorHandleMapDeathTest, MappingANumberTwiceEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HandleGenerator<void*> generator;
    AppDescriptorHandleMap descriptors(&generator);
    void* handle = descriptors.GenerateDescriptorHandle();
    descriptors.AddDescriptor(handle, Object<AppDescriptor>(1));
    EXPECT_DEATH(descriptors.AddDescriptor(handle, Object<AppDescriptor>(2)), "Assertion Failed");
}

// The fake data source's connection for column-at-a-time fetch: the real bulk converter factory, or a
// scripted one.
#pragma once

#include "fakes/DSI/FakeOdbcConnection.h"

#include "DSI/ISqlToCBulkConverterFactory.h"
#include "Support/SqlCTypeMetadata.h"
#include "Support/SqlTypeMetadata.h"

#include <functional>
#include <utility>
#include <vector>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

// Answers each Create with what its script makes, and records the pairs asked for.
class ScriptedBulkConverterFactory : public ISqlToCBulkConverterFactory
{
public:
    typedef std::function<Support::AutoPtr<Support::ISqlToCBulkConverter>(const Support::SqlTypeMetadata&,
                                                                          const Support::SqlCTypeMetadata&)>
        Script;

    explicit ScriptedBulkConverterFactory(const Script& in_script) : m_script(in_script) {}

    Support::AutoPtr<Support::ISqlToCBulkConverter> Create(const Support::SqlTypeMetadata& in_source,
                                                           const Support::SqlCTypeMetadata& in_target,
                                                           Support::IWarningListener&) const override
    {
        m_pairs.push_back(std::make_pair(in_source.GetTDWType(), in_target.GetTDWType()));
        return m_script(in_source, in_target);
    }

    const std::vector<std::pair<Support::TDWType, Support::TDWType>>& GetPairs() const { return m_pairs; }

private:
    Script m_script;
    mutable std::vector<std::pair<Support::TDWType, Support::TDWType>> m_pairs;
};

// Hands out the scripted factory once one is set, else the connection base's own.
class FakeBulkConnection : public FakeOdbcConnection
{
public:
    explicit FakeBulkConnection(IEnvironment* in_environment) : FakeOdbcConnection(in_environment) {}

    void SetScriptedFactory(const ScriptedBulkConverterFactory::Script& in_script)
    {
        m_scripted.Attach(new ScriptedBulkConverterFactory(in_script));
    }
    ScriptedBulkConverterFactory* GetScriptedFactory() const { return m_scripted.Get(); }

    ISqlToCBulkConverterFactory* GetSqlToCBulkConverterFactory() override
    {
        ++m_factoryRequests;
        return m_scripted.IsNull() ? DSIConnection::GetSqlToCBulkConverterFactory() : m_scripted.Get();
    }

    int GetFactoryRequests() const { return m_factoryRequests; }

private:
    Support::AutoPtr<ScriptedBulkConverterFactory> m_scripted;
    int m_factoryRequests = 0;
};

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek

// The process-wide type services installed for the typed-value tests.
#include "Support/SingletonWrapperT.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlDataTypeUtilities.h"

#include <gtest/gtest.h>

using namespace Orlek::Support;

namespace
{

// The process-wide type services that the process start-up would install.
class TypeServicesEnvironment : public ::testing::Environment
{
public:
    // googletest calls this once, before the first test runs. Nothing here keeps the raw pointers,
    // so the Destroy calls in TearDown are their only counterpart.
    void SetUp() override
    {
        SingletonWrapperT<SqlDataTypeUtilities>::SetInstance(new SqlDataTypeUtilities());
        SingletonWrapperT<SqlCDataTypeUtilities>::SetInstance(new SqlCDataTypeUtilities());
        SingletonWrapperT<SqlCTypeMetadataFactory>::SetInstance(new SqlCTypeMetadataFactory());
    }

    // Runs once after the last test and removes the services in the reverse order of their
    // installation, so the factory goes while both utilities still exist.
    void TearDown() override
    {
        SingletonWrapperT<SqlCTypeMetadataFactory>::Destroy();
        SingletonWrapperT<SqlCDataTypeUtilities>::Destroy();
        SingletonWrapperT<SqlDataTypeUtilities>::Destroy();
    }
};

::testing::Environment* const s_environment =
    ::testing::AddGlobalTestEnvironment(new TypeServicesEnvironment());

}  // namespace

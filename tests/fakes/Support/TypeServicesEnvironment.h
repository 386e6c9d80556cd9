// The process-wide type services that the process start-up would install, as a test environment.
#pragma once

#include "Support/SingletonWrapperT.h"
#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlDataTypeUtilities.h"

#include <gtest/gtest.h>

namespace Orlek
{
namespace Support
{
namespace Fake
{

// Type names, column sizes and C type metadata come from these singletons.
class TypeServicesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SingletonWrapperT<SqlDataTypeUtilities>::SetInstance(new SqlDataTypeUtilities());
        SingletonWrapperT<SqlCDataTypeUtilities>::SetInstance(new SqlCDataTypeUtilities());
        SingletonWrapperT<SqlCTypeMetadataFactory>::SetInstance(new SqlCTypeMetadataFactory());
    }

    void TearDown() override
    {
        SingletonWrapperT<SqlCTypeMetadataFactory>::Destroy();
        SingletonWrapperT<SqlCDataTypeUtilities>::Destroy();
        SingletonWrapperT<SqlDataTypeUtilities>::Destroy();
    }
};

}  // namespace Fake
}  // namespace Support
}  // namespace Orlek

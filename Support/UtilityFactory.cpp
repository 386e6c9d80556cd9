/*
 * Creates the default converter, data, metadata and type utility objects, one kind per method.
 * Each call allocates a new object and hands it over in an AutoPtr, so nothing is cached or shared
 * between calls.
 */
#include "Support/UtilityFactory.h"

#include "Support/SqlCDataTypeUtilities.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlConverterFactory.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadataFactory.h"

namespace Orlek
{
namespace Support
{

// The factory starts without a connection, and none of the create methods here reads it.
UtilityFactory::UtilityFactory() : m_connection(nullptr) {}

UtilityFactory::~UtilityFactory() {}

AutoPtr<SqlConverterFactory> UtilityFactory::CreateSqlConverterFactory()
{
    return AutoPtr<SqlConverterFactory>(new SqlConverterFactory());
}

AutoPtr<SqlDataFactory> UtilityFactory::CreateSqlDataFactory()
{
    return AutoPtr<SqlDataFactory>(new SqlDataFactory());
}

// The result is a separate object from the singleton that TypeConversionInfo falls back to; to be
// used there, it must be passed to its constructor.
AutoPtr<SqlDataTypeUtilities> UtilityFactory::CreateSqlDataTypeUtilities()
{
    return AutoPtr<SqlDataTypeUtilities>(new SqlDataTypeUtilities());
}

AutoPtr<SqlTypeMetadataFactory> UtilityFactory::CreateSqlTypeMetadataFactory()
{
    return AutoPtr<SqlTypeMetadataFactory>(new SqlTypeMetadataFactory());
}

AutoPtr<SqlCDataTypeUtilities> UtilityFactory::CreateSqlCDataTypeUtilities()
{
    return AutoPtr<SqlCDataTypeUtilities>(new SqlCDataTypeUtilities());
}

AutoPtr<SqlCTypeMetadataFactory> UtilityFactory::CreateSqlCTypeMetadataFactory()
{
    return AutoPtr<SqlCTypeMetadataFactory>(new SqlCTypeMetadataFactory());
}

}  // namespace Support
}  // namespace Orlek

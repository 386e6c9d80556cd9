#pragma once

#include "Support/AutoPtr.h"

namespace Orlek
{
namespace DSI
{
class IConnection;
}

namespace Support
{

class SqlCDataTypeUtilities;
class SqlCTypeMetadataFactory;
class SqlConverterFactory;
class SqlDataFactory;
class SqlDataTypeUtilities;
class SqlTypeMetadataFactory;

// Decides which implementation of each type service a data source uses. A data
// source with its own variant of a service derives from it and overrides the
// matching operation. Every call creates a new object that the caller owns.
class UtilityFactory
{
public:
    UtilityFactory();
    virtual ~UtilityFactory();

    UtilityFactory(const UtilityFactory&) = delete;
    UtilityFactory& operator=(const UtilityFactory&) = delete;

    virtual AutoPtr<SqlConverterFactory> CreateSqlConverterFactory();
    virtual AutoPtr<SqlDataFactory> CreateSqlDataFactory();
    virtual AutoPtr<SqlDataTypeUtilities> CreateSqlDataTypeUtilities();
    virtual AutoPtr<SqlTypeMetadataFactory> CreateSqlTypeMetadataFactory();
    virtual AutoPtr<SqlCDataTypeUtilities> CreateSqlCDataTypeUtilities();
    virtual AutoPtr<SqlCTypeMetadataFactory> CreateSqlCTypeMetadataFactory();

    // Remembers the connection (not owned); a later call replaces it.
    void AssociateConnection(DSI::IConnection& in_connection) { m_connection = &in_connection; }

protected:
    DSI::IConnection* GetAssociatedConnection() const { return m_connection; }

private:
    DSI::IConnection* m_connection;
};

}  // namespace Support
}  // namespace Orlek

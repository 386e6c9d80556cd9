// The handle maps of the five kinds of objects behind ODBC handles.
#pragma once

#include "ODBC/Driver/HandleMap.h"

namespace Orlek
{
namespace ODBC
{

class AppDescriptor;
class Connection;
class Descriptor;
class Environment;
class Statement;

using EnvironmentHandleMap = HandleMap<Environment, HandleType::ENVIRONMENT>;
using ConnectionHandleMap = HandleMap<Connection, HandleType::CONNECTION>;
using StatementHandleMap = HandleMap<Statement, HandleType::STATEMENT>;
// The implicit descriptors a statement makes for its parameters and rows.
using ImplDescriptorHandleMap = HandleMap<Descriptor, HandleType::IMPL_DESCRIPTOR>;
// The application descriptors: a statement's implicit ones and those the application allocates.
using AppDescriptorHandleMap = HandleMap<AppDescriptor, HandleType::APP_DESCRIPTOR>;

}  // namespace ODBC
}  // namespace Orlek

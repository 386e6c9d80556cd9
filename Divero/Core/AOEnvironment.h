// The Divero environment: it creates Divero connections.
#pragma once

#include "DSI/DSIEnvironment.h"

namespace Orlek
{
namespace Divero
{
class AOEnvironment : public DSI::DSIEnvironment
{
public:
    explicit AOEnvironment(DSI::IDriver* in_driver);
    ~AOEnvironment() override;

    using DSI::DSIEnvironment::CreateConnection;
    DSI::IConnection* CreateConnection() override;
};
}  // namespace Divero
}  // namespace Orlek

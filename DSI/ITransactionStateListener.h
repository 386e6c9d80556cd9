#pragma once

namespace Orlek
{
namespace DSI
{

// Told by a connection about transaction boundaries.
class ITransactionStateListener
{
public:
    virtual ~ITransactionStateListener() {}

    virtual void NotifyBegin() = 0;
    virtual void NotifyCommit(bool in_closeCursors) = 0;
    virtual void NotifyRollback(bool in_closeCursors) = 0;
};

}  // namespace DSI
}  // namespace Orlek

/*
 * Gives a context created without an identifier a random UUID.
 */
#include "AwsCore/Client/AsyncCallerContext.h"

#include "AwsCore/Utils/UUID.h"

namespace Aws
{
namespace Client
{
AsyncCallerContext::AsyncCallerContext() : m_uuid(Utils::UUID::RandomUUID()) {}
}  // namespace Client
}  // namespace Aws

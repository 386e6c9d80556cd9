// Shared test support compiled into this program as well: the platform services the driver objects need.
#include "DriverSupport/Core/PlatformEnvironment.cpp"

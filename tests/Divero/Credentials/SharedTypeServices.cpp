// Shared test support compiled into this program as well: the process-wide type services that the process
// start-up installs.
#include "DSI/Columns/TypeServicesEnvironment.cpp"

// Shared test support compiled into this program as well: the local Divero service's endpoints, keys, scripts
// and request log.
#include "ServiceClients/Service/LocalDivero.cpp"

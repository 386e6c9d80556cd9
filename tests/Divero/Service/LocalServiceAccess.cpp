// The local Divero service's helpers and the AWS layer's start, shared with the service-client tests.
// They live beside those tests; compiled here once more so that this program links them.
#include "ServiceClients/Common/AwsApiEnvironment.cpp"
#include "ServiceClients/Service/LocalDivero.cpp"

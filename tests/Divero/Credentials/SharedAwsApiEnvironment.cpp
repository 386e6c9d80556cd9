// Shared test support compiled into this program as well: the AWS layer started once for the program.
#include "ServiceClients/Common/AwsApiEnvironment.cpp"

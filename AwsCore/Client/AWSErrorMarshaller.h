// Turns an error answer of a service into an AWSError.
#pragma once

#include <string>

#include "AwsCore/Client/AWSError.h"
#include "AwsCore/Client/CoreErrors.h"
#include "AwsCore/Http/HttpResponse.h"

namespace Aws
{
namespace Client
{
namespace CoreErrorsMapper
{
// The core error of a name (with or without the suffix "Exception"); UNKNOWN, not retryable, otherwise.
AWSError<CoreErrors> GetErrorForName(const char* in_errorName);
}  // namespace CoreErrorsMapper

class AWSErrorMarshaller
{
public:
    virtual ~AWSErrorMarshaller() = default;
    virtual AWSError<CoreErrors> Marshall(const Http::HttpResponse& in_response) const = 0;
    // A service's own names come first in a derived marshaller; this one knows the core names.
    virtual AWSError<CoreErrors> FindErrorByName(const char* in_errorName) const;
    virtual AWSError<CoreErrors> FindErrorByHttpResponseCode(Http::HttpResponseCode in_code) const;

protected:
    // The error of a name (or, without a name, of the status) with name, message, headers and status filled
    // in.
    AWSError<CoreErrors> BuildError(const std::string& in_errorName, const std::string& in_message,
                                    const Http::HttpResponse& in_response) const;
};

// JSON protocols: the name comes from the "x-amzn-ErrorType" header or the body's "__type", cut to the part
// after "#" and before ":"; the message from the body's "message" or "Message".
class JsonErrorMarshaller : public AWSErrorMarshaller
{
public:
    AWSError<CoreErrors> Marshall(const Http::HttpResponse& in_response) const override;
};

// Query and XML protocols: the name and message from the "Code" and "Message" of the answer's "Error"
// element.
class XmlErrorMarshaller : public AWSErrorMarshaller
{
public:
    AWSError<CoreErrors> Marshall(const Http::HttpResponse& in_response) const override;
};
}  // namespace Client
}  // namespace Aws

// A minimal JSON-protocol client and request for exercising the client core against the local peers.
#pragma once

#include <memory>
#include <string>

#include "AwsCore/Auth/AWSCredentialsProvider.h"
#include "AwsCore/Client/AWSAuthSigner.h"
#include "AwsCore/Client/AWSClient.h"
#include "AwsCore/Client/AWSErrorMarshaller.h"
#include "AwsCore/Client/ClientConfiguration.h"
#include "AwsCore/ZazireSerializableWebServiceRequest.h"

namespace AwsCoreTest
{
// Gives tests a JSON client with fixed keys and one canned operation. TestJsonClient hands its
// base class a V4 signer, which draws on a FixedCredentialsProvider, and a TestErrorMarshaller
// that turns service error names into codes. A test builds the client from a configuration, then
// passes a TestJsonRequest to the request methods the client makes public.
class FixedCredentialsProvider : public Aws::Auth::AWSCredentialsProvider
{
public:
    explicit FixedCredentialsProvider(const Aws::Auth::AWSCredentials& in_credentials)
        : m_credentials(in_credentials)
    {
    }
    Aws::Auth::AWSCredentials GetAWSCredentials() override { return m_credentials; }

private:
    Aws::Auth::AWSCredentials m_credentials;
};

inline Aws::Auth::AWSCredentials ExampleCredentials(const std::string& in_token = std::string())
{
    // The key pair stays the same whatever the token, so signatures from two tests differ only by
    // token, request, region and time.
    return Aws::Auth::AWSCredentials("AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", in_token);
}

class TestJsonRequest : public Aws::ZazireSerializableWebServiceRequest
{
public:
    // The default body is an empty JSON object, so a request made without arguments still carries
    // a parsable payload.
    explicit TestJsonRequest(std::string in_body = "{}") : m_body(std::move(in_body)) {}
    Aws::String SerializePayload() const override { return m_body; }
    Aws::Http::HeaderValueCollection GetHeaders() const override
    {
        return {{"content-type", "application/x-amz-json-1.1"}, {"x-amz-target", "TestService.Operation"}};
    }
    const char* GetServiceRequestName() const override { return "Operation"; }

private:
    std::string m_body;
};

// Maps one service error name to a code above the core range, not retryable, as a service client does.
class TestErrorMarshaller : public Aws::Client::JsonErrorMarshaller
{
public:
    Aws::Client::AWSError<Aws::Client::CoreErrors> FindErrorByName(const char* in_name) const override
    {
        // Wrapping the name in a std::string compares characters, not pointers; in_name must not
        // be null. Names that don't match go on to the base marshaller and keep its mapping.
        if (std::string(in_name) == "InvalidRequestException")
        {
            return Aws::Client::AWSError<Aws::Client::CoreErrors>(static_cast<Aws::Client::CoreErrors>(133),
                                                                  false);
        }
        return Aws::Client::JsonErrorMarshaller::FindErrorByName(in_name);
    }
};

class TestJsonClient : public Aws::Client::AWSJsonClient
{
public:
    // The signing region is read from in_configuration here, so it must be set before the client
    // is built.
    TestJsonClient(const Aws::Client::ClientConfiguration& in_configuration,
                   const Aws::Auth::AWSCredentials& in_credentials = ExampleCredentials())
        : Aws::Client::AWSJsonClient(in_configuration,
                                     std::make_shared<Aws::Client::AWSAuthV4Signer>(
                                         std::make_shared<FixedCredentialsProvider>(in_credentials), "divero",
                                         in_configuration.region),
                                     std::make_shared<TestErrorMarshaller>())
    {
    }

    using Aws::Client::AWSClient::AttemptExhaustively;
    using Aws::Client::AWSClient::MakeRequestWithUnparsedResponse;
    using Aws::Client::AWSJsonClient::MakeRequest;
};
}  // namespace AwsCoreTest

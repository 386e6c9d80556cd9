// Helpers of the credentials tests: the "idp" fixture's pages, users and request log, SAML responses, and connection errors.
#pragma once

#include "AwsCore/Credentials/AwsTestSupport.h"
#include "fakes/Support/ProcessTag.h"
#include "AwsCore/Utils/HashingUtils.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/Utils/StringUtils.h"
#include "DriverIamSupport/Core/IAMConfiguration.h"
#include "Support/ErrorException.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace IamTest
{

inline std::string Utf8(const Orlek::Support::orlek_wstring& in_text)
{
    return in_text.GetAsAnsiString(Orlek::Support::ENC_UTF8);
}

// The text of the "IAMConnectionError" (08S01, component 860) that in_call raises; fails the test otherwise.
inline std::string ConnectionErrorText(const std::function<void()>& in_call)
{
    try
    {
        in_call();
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ("IAMConnectionError", Utf8(e.GetMessageKeyOrText()));
        EXPECT_STREQ("08S01", e.GetCustomState().c_str());
        EXPECT_EQ(860, e.GetComponentId());
        EXPECT_EQ(1u, e.GetMessageParams().size());
        return e.GetMessageParams().empty() ? std::string() : Utf8(e.GetMessageParams()[0]);
    }
    ADD_FAILURE() << "no connection error";
    return std::string();
}

const char* const READER_ROLE = "arn:aws:iam::123456789012:role/DiveroReader";
const char* const IDP_PRINCIPAL = "arn:aws:iam::123456789012:saml-provider/LocalIdp";

// A SAML response as the identity providers post it; each role value is an Attribute of its own,
// as the local STS reads them.
inline std::string SamlResponseBase64(const std::vector<std::string>& in_roleValues,
                                      const std::string& in_extraAttributes = std::string(),
                                      int in_sessionSeconds = 3600)
{
    std::string attributes;
    for (const std::string& role : in_roleValues)
    {
        attributes += "<saml:Attribute Name=\"https://aws.amazon.com/SAML/Attributes/Role\"><saml:AttributeValue>" +
                      role + "</saml:AttributeValue></saml:Attribute>";
    }
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<samlp:Response xmlns:samlp=\"urn:oasis:names:tc:SAML:2.0:protocol\" "
        "xmlns:saml=\"urn:oasis:names:tc:SAML:2.0:assertion\" ID=\"_r\" Version=\"2.0\">"
        "<saml:Assertion ID=\"_a\" Version=\"2.0\"><saml:AttributeStatement>" +
        attributes +
        "<saml:Attribute Name=\"https://aws.amazon.com/SAML/Attributes/RoleSessionName\">"
        "<saml:AttributeValue>tester</saml:AttributeValue></saml:Attribute>"
        "<saml:Attribute Name=\"https://aws.amazon.com/SAML/Attributes/SessionDuration\">"
        "<saml:AttributeValue>" +
        std::to_string(in_sessionSeconds) + "</saml:AttributeValue></saml:Attribute>" + in_extraAttributes +
        "</saml:AttributeStatement></saml:Assertion></samlp:Response>";
    return Aws::Utils::HashingUtils::Base64Encode(
        Aws::Utils::ByteBuffer(reinterpret_cast<const unsigned char*>(xml.data()), xml.size()));
}

// One request that the identity provider received; header names in lower case.
struct IdpRequest
{
    std::string method;
    std::string path;
    std::string query;
    std::map<std::string, std::string> headers;
    std::string body;
    int status = 0;
    // Session cookies and tokens its answer handed out.
    std::vector<std::string> issued;

    std::string Header(const std::string& in_name) const
    {
        const auto found = headers.find(in_name);
        return headers.end() == found ? std::string() : found->second;
    }
    std::string Target() const { return query.empty() ? path : path + "?" + query; }
};

// The "idp" fixture: its port, CA, users folder and request log.
class IdpService
{
public:
    static std::string Dir() { return AwsTest::ServicesDir() + "/idp"; }

    static Aws::Utils::Json::JsonView Ports()
    {
        static const Aws::Utils::Json::JsonValue s_ports(AwsTest::ReadFile(Dir() + "/ports.json"));
        if (!s_ports.WasParseSuccessful() || s_ports.View().GetInteger("port") <= 0)
        {
            throw std::runtime_error("the \"idp\" fixture is not running");
        }
        return s_ports.View();
    }
    static int Port() { return Ports().GetInteger("port"); }
    static std::string CaFile() { return Ports().GetString("ca_file"); }
    static std::string HostAndPort() { return "127.0.0.1:" + std::to_string(Port()); }

    static std::vector<IdpRequest> Requests()
    {
        std::vector<IdpRequest> requests;
        std::istringstream lines(AwsTest::ReadFile(Ports().GetString("request_log")));
        std::string line;
        while (std::getline(lines, line))
        {
            const Aws::Utils::Json::JsonValue entry(line);
            if (!entry.WasParseSuccessful())
            {
                continue;
            }
            const Aws::Utils::Json::JsonView view = entry.View();
            IdpRequest request;
            request.method = view.GetString("method");
            request.path = view.GetString("path");
            request.query = view.GetString("query");
            request.body = view.GetString("body");
            request.status = view.GetInteger("status");
            for (const auto& header : view.GetObject("headers").GetAllObjects())
            {
                request.headers[header.first] = header.second.AsString();
            }
            const auto issued = view.GetArray("issued");
            for (size_t i = 0; i < issued.GetLength(); ++i)
            {
                request.issued.push_back(issued[i].AsString());
            }
            requests.push_back(request);
        }
        return requests;
    }

    // The requests of the flows of one user, in order: those whose body names the user, and those
    // linked to them by a cookie or token that one of them handed out or carried.
    static std::vector<IdpRequest> RequestsOf(const std::string& in_user)
    {
        const std::vector<IdpRequest> all = Requests();
        std::vector<bool> chosen(all.size(), false);
        for (size_t i = 0; i < all.size(); ++i)
        {
            chosen[i] = std::string::npos != all[i].body.find(in_user);
        }
        for (bool grew = true; grew;)
        {
            grew = false;
            for (size_t i = 0; i < all.size(); ++i)
            {
                for (size_t j = 0; j < all.size() && !chosen[i]; ++j)
                {
                    if (chosen[j] && (Linked(all[i], all[j]) || Linked(all[j], all[i])))
                    {
                        chosen[i] = grew = true;
                    }
                }
            }
        }
        std::vector<IdpRequest> flow;
        for (size_t i = 0; i < all.size(); ++i)
        {
            if (chosen[i])
            {
                flow.push_back(all[i]);
            }
        }
        return flow;
    }

private:
    // in_later carries something that in_earlier handed out.
    static bool Linked(const IdpRequest& in_later, const IdpRequest& in_earlier)
    {
        const std::string carried = in_later.Target() + " " + in_later.Header("cookie");
        for (const std::string& token : in_earlier.issued)
        {
            if (!token.empty() && std::string::npos != carried.find(token))
            {
                return true;
            }
        }
        return false;
    }
};

// A user of the identity provider for one test, with a name no other test uses; removed again at the end.
class ScopedIdpUser
{
public:
    // in_extra: further members of the user's JSON object, such as "\"faults\": {...}".
    explicit ScopedIdpUser(const std::string& in_extra = std::string(), int in_sessionSeconds = 3600,
                           const std::vector<std::string>& in_roles = {std::string(READER_ROLE) + "," + IDP_PRINCIPAL})
        : m_name("user" + TestSupport::ProcessTag() + "x" + std::to_string(NextNumber())),
          m_password("Pw-" + m_name + "-secret")
    {
        std::string roles;
        for (const std::string& role : in_roles)
        {
            roles += (roles.empty() ? "\"" : ", \"") + role + "\"";
        }
        const std::string document = "{\"users\": {\"" + m_name + "\": {\"password\": \"" + m_password +
                                     "\", \"roles\": [" + roles + "], \"session_name\": \"" + m_name +
                                     "\", \"session_duration\": " + std::to_string(in_sessionSeconds) +
                                     (in_extra.empty() ? "" : ", " + in_extra) + "}}}";
        m_file = IdpService::Ports().GetString("users_dir") + "/" + m_name + ".json";
        AwsTest::WriteFile(m_file + ".tmp", document);
        std::rename((m_file + ".tmp").c_str(), m_file.c_str());
    }
    ~ScopedIdpUser() { std::remove(m_file.c_str()); }
    ScopedIdpUser(const ScopedIdpUser&) = delete;
    ScopedIdpUser& operator=(const ScopedIdpUser&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& Password() const { return m_password; }

    // A configuration that signs this user in at the fixture, trusting its CA.
    Orlek::DriverIamSupport::IAMConfiguration Configuration() const
    {
        Orlek::DriverIamSupport::IAMConfiguration configuration;
        configuration.SetUser(m_name);
        configuration.SetPassword(m_password);
        configuration.SetIdpHost("127.0.0.1");
        configuration.SetIdpPort(static_cast<std::uint16_t>(IdpService::Port()));
        configuration.SetCaFile(IdpService::CaFile());
        return configuration;
    }

private:
    static int NextNumber()
    {
        static std::atomic<int> s_number{0};
        return ++s_number;
    }

    std::string m_name;
    std::string m_password;
    std::string m_file;
};

// A test whose STS calls go to a recording front of the "aws" fixture, started once per suite.
template <typename t_Base = ::testing::Test>
class StsFrontTest : public t_Base
{
protected:
    static void SetUpTestSuite() { s_front = std::make_unique<AwsTest::AwsFront>(); }
    static void TearDownTestSuite() { s_front.reset(); }

    void SetUp() override
    {
        s_front->Reset();
        m_environment.Set("AWS_ENDPOINT_URL_STS", s_front->Url());
    }

    // The calls of one STS action that this suite made, oldest first.
    static std::vector<AwsTest::RecordedRequest> StsCalls(const std::string& in_action);

    inline static std::unique_ptr<AwsTest::AwsFront> s_front;
    AwsTest::ScopedEnvironment m_environment;
};

// The requests of the recording STS front that carry an action.
inline std::vector<AwsTest::RecordedRequest> StsCalls(const AwsTest::AwsFront& in_front, const std::string& in_action)
{
    std::vector<AwsTest::RecordedRequest> calls;
    for (const AwsTest::RecordedRequest& request : in_front.Requests())
    {
        if (0 == request.body.compare(0, 7 + in_action.size() + 1, "Action=" + in_action + "&"))
        {
            calls.push_back(request);
        }
    }
    return calls;
}

template <typename t_Base>
std::vector<AwsTest::RecordedRequest> StsFrontTest<t_Base>::StsCalls(const std::string& in_action)
{
    return IamTest::StsCalls(*s_front, in_action);
}

// The form-encoded value of a member of a recorded STS body, decoded.
inline std::string FormValue(const std::string& in_body, const std::string& in_name)
{
    std::istringstream pairs(in_body);
    std::string pair;
    while (std::getline(pairs, pair, '&'))
    {
        if (0 == pair.compare(0, in_name.size() + 1, in_name + "="))
        {
            return Aws::Utils::StringUtils::URLDecode(pair.substr(in_name.size() + 1));
        }
    }
    return std::string();
}

}  // namespace IamTest

// What the harnesses of service answers share: the AWS layer started once per
// process, and a GetQueryResults page read from a JSON answer.
#pragma once

#include "AwsCore/Aws.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "AwsCore/ZazireWebServiceResult.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Orlek
{
namespace Fuzz
{
inline void StartAwsOnce()
{
    static const bool s_started = []()
    {
        Aws::InitAPI(Aws::SDKOptions());
        return true;
    }();
    (void)s_started;
}

// The fuzz input as a JSON answer, the AWS layer started; null when it does not parse.
inline std::unique_ptr<Aws::Utils::Json::JsonValue> AnswerOf(const std::uint8_t* in_data, std::size_t in_size)
{
    StartAwsOnce();
    std::unique_ptr<Aws::Utils::Json::JsonValue> answer(
        new Aws::Utils::Json::JsonValue(std::string(reinterpret_cast<const char*>(in_data), in_size)));
    if (!answer->WasParseSuccessful())
    {
        answer.reset();
    }
    return answer;
}

// The page the model reads from an answer that parsed.
inline Aws::Divero::Model::GetQueryResultsResult PageOf(const Aws::Utils::Json::JsonValue& in_payload)
{
    return Aws::Divero::Model::GetQueryResultsResult(Aws::ZazireWebServiceResult<Aws::Utils::Json::JsonValue>(
        in_payload, Aws::Http::HeaderValueCollection(), Aws::Http::HttpResponseCode::OK));
}
}  // namespace Fuzz
}  // namespace Orlek

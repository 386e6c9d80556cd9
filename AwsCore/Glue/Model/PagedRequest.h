// What every Glue listing request carries: the token of the page to read and the page size.
#pragma once

#include <string>

#include "AwsCore/Glue/GlueRequest.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"

namespace Aws
{
namespace Glue
{
namespace Model
{
template <typename DerivedT>
class PagedRequest : public GlueRequest
{
public:
    // The token of the previous page; sent only when set.
    const std::string& GetNextToken() const { return m_nextToken; }
    void SetNextToken(const std::string& in_value)
    {
        m_nextToken = in_value;
        m_nextTokenHasBeenSet = true;
    }
    DerivedT& WithNextToken(const std::string& in_value)
    {
        SetNextToken(in_value);
        return static_cast<DerivedT&>(*this);
    }

    // The largest page wanted; sent only when set.
    int GetMaxResults() const { return m_maxResults; }
    void SetMaxResults(int in_value)
    {
        m_maxResults = in_value;
        m_maxResultsHasBeenSet = true;
    }
    DerivedT& WithMaxResults(int in_value)
    {
        SetMaxResults(in_value);
        return static_cast<DerivedT&>(*this);
    }

protected:
    // Adds the paging members that were set after the request's own ones.
    void AddPaging(Utils::Json::JsonValue& io_payload) const
    {
        if (m_nextTokenHasBeenSet)
        {
            io_payload.WithString("NextToken", m_nextToken);
        }
        if (m_maxResultsHasBeenSet)
        {
            io_payload.WithInteger("MaxResults", m_maxResults);
        }
    }

private:
    std::string m_nextToken;
    bool m_nextTokenHasBeenSet = false;
    int m_maxResults = 0;
    bool m_maxResultsHasBeenSet = false;
};
}  // namespace Model
}  // namespace Glue
}  // namespace Aws

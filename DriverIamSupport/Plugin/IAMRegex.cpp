// The login pages' regular expressions, searched over UTF-8 text with ICU.
#include "DriverIamSupport/Plugin/IAMRegex.h"

#include <unicode/uregex.h>
#include <unicode/utext.h>

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{

// Closes an ICU text on every way out.
class UTextHolder
{
public:
    // ICU reads the string's bytes in place and does not copy them, so in_text must outlive the
    // holder and stay unchanged. Passing the size lets the text contain zero bytes.
    UTextHolder(const std::string& in_text, UErrorCode& io_status)
        : m_text(utext_openUTF8(nullptr, in_text.data(), static_cast<int64_t>(in_text.size()), &io_status))
    {
    }
    // ICU accepts null here, so a failed open needs no special case.
    ~UTextHolder() { utext_close(m_text); }
    UText* Get() const { return m_text; }

private:
    UText* m_text;
};

}  // namespace

IAMRegex::IAMRegex(const std::string& in_pattern) : m_regex(nullptr)
{
    UErrorCode status = U_ZERO_ERROR;
    UTextHolder pattern(in_pattern, status);
    if (U_FAILURE(status))
    {
        return;
    }
    m_regex = uregex_openUText(pattern.Get(), 0, nullptr, &status);
    // Whatever goes wrong, m_regex ends up null, and Search reads that as a pattern that matches
    // nothing.
    if (U_FAILURE(status) && nullptr != m_regex)
    {
        uregex_close(m_regex);
        m_regex = nullptr;
    }
}

IAMRegex::~IAMRegex()
{
    if (nullptr != m_regex)
    {
        uregex_close(m_regex);
    }
}

// The compiled expression also holds the current text and match position, so one object must not
// be searched from two threads at once. An in_from equal to the text size is allowed and can still
// find an empty match at the end.
bool IAMRegex::Search(const std::string& in_text, std::size_t in_from, IAMRegexMatch& out_match)
{
    if (nullptr == m_regex || in_from > in_text.size())
    {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    UTextHolder text(in_text, status);
    uregex_setUText(m_regex, text.Get(), &status);
    // Positions in a UTF-8 text are byte offsets, so in_from and the results index in_text
    // directly.
    const bool found = U_SUCCESS(status) && uregex_find64(m_regex, static_cast<int64_t>(in_from), &status) &&
                       U_SUCCESS(status);
    if (found)
    {
        const int32_t groups = uregex_groupCount(m_regex, &status);
        // ICU's count leaves out group 0, hence the extra entry. The pattern "a(b)?" on "ac" has a
        // count of 1 and gives two entries, "a" and nullopt.
        out_match.m_groups.assign(static_cast<std::size_t>(groups) + 1, std::nullopt);
        for (int32_t group = 0; group <= groups && U_SUCCESS(status); ++group)
        {
            const int64_t begin = uregex_start64(m_regex, group, &status);
            const int64_t end = uregex_end64(m_regex, group, &status);
            // ICU reports -1 for a group that took no part; its entry then stays nullopt.
            if (U_SUCCESS(status) && begin >= 0 && end >= begin)
            {
                out_match.m_groups[group] =
                    in_text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
            }
        }
        out_match.m_end = static_cast<std::size_t>(uregex_end64(m_regex, 0, &status));
    }
    // The matcher must not keep pointing at the caller's text.
    UErrorCode resetStatus = U_ZERO_ERROR;
    // ICU calls do nothing once their status holds a failure, so this one gets its own status and
    // runs even after a failed search.
    uregex_setText(m_regex, u"", 0, &resetStatus);
    return found && U_SUCCESS(status);
}

std::string IAMRegex::FirstGroup(const std::string& in_pattern, const std::string& in_text)
{
    IAMRegex regex(in_pattern);
    IAMRegexMatch match;
    // Fewer than two entries means the pattern has no capture group. The caller cannot tell that
    // from no match or from a group that matched empty text.
    if (!regex.Search(in_text, 0, match) || match.m_groups.size() < 2 || !match.m_groups[1])
    {
        return std::string();
    }
    return *match.m_groups[1];
}

}  // namespace DriverIamSupport
}  // namespace Orlek

// The profiles of one AWS shared configuration or credentials file, read with our own line grammar.
#include "DriverIamSupport/Core/IAMProfileConfigLoader.h"

#include "AwsCore/Utils/StringUtils.h"

#include <fstream>
#include <vector>

namespace Orlek
{
namespace DriverIamSupport
{
namespace
{
using Aws::Utils::StringUtils;

// Reads the sections of an AWS shared file into a map of profiles and writes such a map back.
// LoadInternal feeds the file line by line to ConfigFileProfileFSM, which gathers the pairs of the
// current section and stores them as a profile when the next header or the end of the file closes
// it. The parser writes straight into the loader's own map. PersistInternal goes the other way and
// replaces the whole file.
const std::size_t SHORTEST_LINE = 3;
// The trailing blank belongs to the prefix: reading removes it with the word, and writing puts
// both in front of the name.
const char* const PROFILE_PREFIX = "profile ";

// The section being read.
class ConfigFileProfileFSM
{
public:
    explicit ConfigFileProfileFSM(IAMProfiles& io_profiles) : m_profiles(io_profiles) {}

    void ReadLine(const std::string& in_line)
    {
        // The shortest useful lines, "[a]" and "a=b", have three characters. The file is read in
        // binary mode, so a carriage return counts as one.
        if (in_line.size() < SHORTEST_LINE)
        {
            return;
        }
        // The brackets count wherever they stand in the line: "key=[x]" closes the current section
        // and opens one named "x".
        const std::size_t open = in_line.find('[');
        const std::size_t close = in_line.find(']');
        if (std::string::npos != open && std::string::npos != close)
        {
            // Must run before StartSection, which overwrites the name the collected pairs belong
            // to.
            FlushProfileAndReset();
            StartSection(in_line, open, close);
            return;
        }
        if (m_isInSection)
        {
            ReadPair(in_line);
        }
    }

    // Ends the section being read.
    void FlushProfileAndReset()
    {
        if (!m_name.empty() && !m_pairs.empty())
        {
            m_profiles[m_name] = MakeProfile();
        }
        // Cleared even when nothing was stored, or the pairs of a nameless section would slip into
        // the next one.
        m_name.clear();
        m_pairs.clear();
    }

private:
    void StartSection(const std::string& in_line, std::size_t in_open, std::size_t in_close)
    {
        // When the first "]" stands before the "[", the name is the rest of the line: "] [dev"
        // gives "dev".
        const std::string inner = (in_close > in_open) ? in_line.substr(in_open + 1, in_close - in_open - 1)
                                                       : in_line.substr(in_open + 1);
        // Trimming comes first, so "[ profile dev ]" becomes "profile dev" and then "dev".
        m_name = StringUtils::Trim(inner.c_str());
        StringUtils::Replace(m_name, PROFILE_PREFIX, "");
        // Stays set from the first header on; until then ReadLine ignores pairs.
        m_isInSection = true;
    }

    void ReadPair(const std::string& in_line)
    {
        const std::vector<std::string> pieces = StringUtils::Split(in_line, '=');
        // "a=b=c" gives three pieces and is skipped as a whole, not cut at the first "=".
        if (2 != pieces.size())
        {
            return;
        }
        // Keys are lowered because Pair looks them up in lower case. Trimming also takes off the
        // carriage return of a Windows line. A repeated key keeps its last value.
        m_pairs[StringUtils::ToLower(StringUtils::Trim(pieces[0].c_str()).c_str())] =
            StringUtils::Trim(pieces[1].c_str());
    }

    std::string Pair(const char* in_key) const
    {
        const auto found = m_pairs.find(in_key);
        return m_pairs.end() == found ? std::string() : found->second;
    }

    IAMProfile MakeProfile() const
    {
        IAMProfile profile;
        profile.m_name = m_name;
        profile.m_region = Pair("region");
        if (m_pairs.count("aws_access_key_id"))
        {
            // Keys from a file carry no expiry time. Marked as never expiring, they are not
            // resolved again by a provider that caches them.
            profile.m_credentials =
                Aws::Auth::AWSCredentials(Pair("aws_access_key_id"), Pair("aws_secret_access_key"),
                                          Pair("aws_session_token"), Aws::Auth::AWSCredentials::NeverExpires());
        }
        profile.m_roleArn = Pair("role_arn");
        profile.m_sourceProfile = Pair("source_profile");
        profile.m_allPairs = m_pairs;
        return profile;
    }

    // The loader's map, not a copy; it must outlive the parser.
    IAMProfiles& m_profiles;
    std::string m_name;
    std::map<std::string, std::string> m_pairs;
    bool m_isInSection = false;
};

void WriteWhenSet(std::ofstream& io_file, const char* in_key, const std::string& in_value)
{
    if (!in_value.empty())
    {
        io_file << in_key << "=" << in_value << "\n";
    }
}

}  // namespace

IAMConfigFileProfileConfigLoader::IAMConfigFileProfileConfigLoader(const std::string& in_fileName,
                                                                   bool in_useProfilePrefix)
    : m_fileName(in_fileName), m_useProfilePrefix(in_useProfilePrefix)
{
}

bool IAMConfigFileProfileConfigLoader::LoadInternal()
{
    // Clearing before the open means that a failed load leaves no profiles from an earlier one.
    m_profiles.clear();
    std::ifstream file(m_fileName, std::ios::binary);
    if (!file)
    {
        return false;
    }
    ConfigFileProfileFSM parser(m_profiles);
    std::string line;
    while (std::getline(file, line))
    {
        parser.ReadLine(line);
    }
    // No header follows the last section, so without this call it would be lost.
    parser.FlushProfileAndReset();
    return !m_profiles.empty();
}

bool IAMConfigFileProfileConfigLoader::PersistInternal(const IAMProfiles& in_profiles)
{
    // Opening already empties the file: sections and keys that are not in in_profiles are gone,
    // and so are comments.
    std::ofstream file(m_fileName, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        return false;
    }
    for (const auto& entry : in_profiles)
    {
        const IAMProfile& profile = entry.second;
        // The header comes from the map key, not from the profile's m_name.
        file << "[" << (m_useProfilePrefix ? PROFILE_PREFIX : "") << entry.first << "]\n";
        // Written even when empty, as for a profile with only a role. Read back,
        // "aws_access_key_id=" is a single piece and is skipped, so the profile again has no keys.
        file << "aws_access_key_id=" << profile.m_credentials.GetAWSAccessKeyId() << "\n";
        file << "aws_secret_access_key=" << profile.m_credentials.GetAWSSecretKey() << "\n";
        WriteWhenSet(file, "aws_session_token", profile.m_credentials.GetSessionToken());
        WriteWhenSet(file, "region", profile.m_region);
        WriteWhenSet(file, "role_arn", profile.m_roleArn);
        WriteWhenSet(file, "source_profile", profile.m_sourceProfile);
        file << "\n";
    }
    return static_cast<bool>(file);
}

}  // namespace DriverIamSupport
}  // namespace Orlek

// Reads the AWS shared credentials and config files into profiles.
#pragma once

#include <map>
#include <string>

namespace Aws
{
namespace Auth
{

// The key/value pairs of one profile; keys are lower case.
using ProfileProperties = std::map<std::string, std::string>;

// Profile name -> properties.
using ProfileMap = std::map<std::string, ProfileProperties>;

enum class ProfileFileKind
{
    // The shared credentials file: a section header is the profile name.
    Credentials,
    // The shared config file: "[profile name]" or "[default]"; other
    // sections ("[sso-session x]", "[services x]") are not profiles.
    Config
};

// Reads an AWS shared credentials or config file. Returns false when the
// file cannot be opened (out_profiles is then empty). Malformed lines are
// skipped; the reader never throws on file content.
bool ReadProfileFile(const std::string& in_path, ProfileFileKind in_kind, ProfileMap& out_profiles);

// Parses the text of such a file.
ProfileMap ParseProfileText(const std::string& in_text, ProfileFileKind in_kind);

}  // namespace Auth
}  // namespace Aws

// The profiles of one AWS shared configuration or credentials file, read with our own line grammar.
#pragma once

#include "DriverIamSupport/Core/IAMProfile.h"

#include <map>
#include <string>

namespace Orlek
{
namespace DriverIamSupport
{

typedef std::map<std::string, IAMProfile> IAMProfiles;

class IAMProfileConfigLoader
{
public:
    virtual ~IAMProfileConfigLoader() = default;

    // True when the source holds at least one profile afterwards.
    bool Load() { return LoadInternal(); }

    const IAMProfiles& GetProfiles() const { return m_profiles; }

protected:
    virtual bool LoadInternal() = 0;
    // Writes nothing here.
    virtual bool PersistInternal(const IAMProfiles&) { return false; }

    IAMProfiles m_profiles;
};

// Both files are read alike: "[dev]" and "[profile dev]" name dev. Lines shorter
// than 3 characters are skipped; a line with both brackets is a header; inside a
// section, a line that splits at "=" into exactly two non-empty pieces is a pair.
// A section without pairs is dropped; a later section replaces an earlier one of
// the same name whole.
class IAMConfigFileProfileConfigLoader : public IAMProfileConfigLoader
{
public:
    // in_useProfilePrefix only affects writing: headers get "profile ".
    IAMConfigFileProfileConfigLoader(const std::string& in_fileName, bool in_useProfilePrefix);

    // Writes the profiles' keys, region, role and source profile; false when the file cannot be opened.
    bool Persist(const IAMProfiles& in_profiles) { return PersistInternal(in_profiles); }

protected:
    bool LoadInternal() override;
    bool PersistInternal(const IAMProfiles& in_profiles) override;

private:
    std::string m_fileName;
    bool m_useProfilePrefix;
};

}  // namespace DriverIamSupport
}  // namespace Orlek

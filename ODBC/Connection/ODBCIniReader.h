// Reads a section of the driver manager's ini files through its installer library.
#pragma once

#include "Support/Variant.h"
#include "Support/orlek_wstring.h"

#include <map>

namespace Orlek
{
namespace ODBC
{

// The driver never parses odbc.ini itself: it asks the driver manager's
// installer function SQLGetPrivateProfileString, found in the process or in
// an installer library loaded by name. Every read and the unload run under
// one process-wide lock.
class ODBCIniReader
{
public:
    enum Source
    {
        SOURCE_ODBC_INI = 0,
        SOURCE_ODBCINST_INI = 1
    };

    typedef std::map<Support::orlek_wstring, Support::Variant,
                     Support::orlek_wstring::CaseInsensitiveComparator>
        KeyValueMap;

    // Adds every key of the section with its value; keys already in the map
    // take the section's value. A missing section adds nothing. Throws
    // "NoSQLGetPrivateProfileString" when no installer function is found.
    static void GetKeyValuePairs(Source in_sourceFile, const Support::orlek_wstring& in_section,
                                 KeyValueMap& io_keyValues);

    // Forgets the installer function and closes a library opened for it.
    static void UnloadODBCInstLib();

    // The largest answer asked for: a longer one is taken as cut.
    static const int MAX_ANSWER_SIZE = 1 << 20;
};

}  // namespace ODBC
}  // namespace Orlek

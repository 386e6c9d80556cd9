// The directory of the loaded driver library.
#include "DriverSupport/Core/DSDirectoryUtils.h"

#include "Support/FileSystemUtils.h"

namespace Orlek
{
namespace DriverSupport
{

const Support::orlek_wstring& DSDirectoryUtils::GetDirectoryPath()
{
    // The support runtime already asks the loader for the image holding its code,
    // which is this library (or the test program linking it).
    return Support::DirectoryUtil::GetDirectoryPath();
}

}  // namespace DriverSupport
}  // namespace Orlek

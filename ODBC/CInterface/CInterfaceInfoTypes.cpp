// The value kind of each SQLGetInfo information type, read from one constant table.
#include "ODBC/CInterface/CInterfaceUtilities.h"

#include "Support/ComponentId.h"
#include "Support/DiagState.h"
#include "Support/ErrorException.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace Orlek
{
namespace ODBC
{

namespace
{

struct InfoTypeKind
{
    SQLUSMALLINT m_infoType;
    Support::AttributeType m_kind;
};

constexpr InfoTypeKind INFO_TYPE_KINDS[] = {
#define INFO_TYPE_KIND(InfoType, Kind) {InfoType, Support::Kind},
#include "ODBC/CInterface/InfoTypeKinds.def"
};

constexpr std::size_t INFO_TYPE_COUNT = sizeof(INFO_TYPE_KINDS) / sizeof(INFO_TYPE_KINDS[0]);

// The lookup is a binary search: the rows must stay in ascending order, which
// also catches a header that gives a name another number.
constexpr bool IsAscending()
{
    for (std::size_t i = 1; i < INFO_TYPE_COUNT; ++i)
    {
        if (INFO_TYPE_KINDS[i - 1].m_infoType >= INFO_TYPE_KINDS[i].m_infoType)
        {
            return false;
        }
    }
    return true;
}

static_assert(IsAscending(), "information types out of order or repeated");
static_assert(185 == INFO_TYPE_COUNT, "an information type is missing or extra");

}  // namespace

Support::AttributeType CInterfaceUtilities::GetInfoSqlType(SQLUSMALLINT in_infoType)
{
    const InfoTypeKind* const end = INFO_TYPE_KINDS + INFO_TYPE_COUNT;
    const InfoTypeKind* found = std::lower_bound(INFO_TYPE_KINDS, end, in_infoType,
                                                 [](const InfoTypeKind& in_row, SQLUSMALLINT in_type)
                                                 { return in_row.m_infoType < in_type; });
    if ((end == found) || (in_infoType != found->m_infoType))
    {
        ORLEK_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, Support::ODBC_ERROR,
                                            MSG_KEY("InvalidGetInfoField"), -1, -1));
    }
    return found->m_kind;
}

}  // namespace ODBC
}  // namespace Orlek

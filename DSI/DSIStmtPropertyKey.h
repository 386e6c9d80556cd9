#pragma once

#include "DSI/DSITypes.h"

#include <cstdint>

namespace Orlek
{
namespace DSI
{

enum DSIStmtPropertyKey : std::int32_t
{
    DSI_STMT_MAX_LENGTH = 1,
    DSI_STMT_MAX_ROWS = 2,
    DSI_STMT_QUERY_TIMEOUT = 3,
    DSI_STMT_KEY_4 = 4,
    DSI_STMT_RETRIEVE_DATA = 5,
    // Rows moved by one fetch of the query manager.
    DSI_STMT_ROWSET_SIZE = 6,
    // An upper limit of 0 means none; equal upper and lower limits fix the value.
    DSI_STMT_MAX_LENGTH_UPPER_LIMIT = 100,
    DSI_STMT_MAX_LENGTH_LOWER_LIMIT = 101,
    DSI_STMT_MAX_ROWS_UPPER_LIMIT = 102,
    DSI_STMT_MAX_ROWS_LOWER_LIMIT = 103,
    DSI_STMT_QUERY_TIMEOUT_UPPER_LIMIT = 104,
    DSI_STMT_QUERY_TIMEOUT_LOWER_LIMIT = 105,
    DSI_STMT_ROWSET_SIZE_UPPER_LIMIT = 106,
    DSI_STMT_ROWSET_SIZE_LOWER_LIMIT = 107,
    DSI_STMT_NOSCAN = 108
};

// The keys that hold the limits of a limited property.
struct DSIStmtPropertyLimitKeys
{
    DSIStmtPropertyKey m_upperLimitKey;
    DSIStmtPropertyKey m_lowerLimitKey;
};

}  // namespace DSI
}  // namespace Orlek

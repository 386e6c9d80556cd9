// Forward declarations of the DSI vocabulary (property keys, prompt kinds, metadata table ids).
#pragma once

#include "Support/AttributeData.h"
#include "Support/ConnectionSettingParser.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Orlek
{
namespace DSI
{

// The keys of the four property maps. Their values and defaults belong to the
// base class of each handle kind, which gives the complete enumeration.
enum DSIDriverPropertyKey : std::int32_t;
enum DSIEnvPropertyKey : std::int32_t;
enum DSIConnPropertyKey : std::int32_t;
enum DSIStmtPropertyKey : std::int32_t;

// Connect-time vocabulary completed by the connection-settings code.
enum DefaultConnStrBehaviour : std::int32_t;
enum PromptType : std::int32_t;
enum DSIMetadataTableID : std::int32_t;
// The data source's outcome of one parameter set.
enum DSIParamSetStatus : std::int32_t
{
    DSI_PARAM_SET_SUCCESS = 0,
    DSI_PARAM_SET_SUCCESS_WITH_INFO = 1,
    DSI_PARAM_SET_UNUSED = 2,
    DSI_PARAM_SET_DIAG_UNAVAILABLE = 3,
    DSI_PARAM_SET_ERROR = 4
};

enum DSIResultType : std::int32_t
{
    ROW_COUNT = 0,
    RESULT_SET = 1
};

// Results of this system are forward-only: only DSI_DIR_NEXT and
// DSI_FORWARD_ONLY are accepted by the result bases.
enum DSIDirection : std::int32_t
{
    DSI_DIR_FIRST = 0,
    DSI_DIR_LAST = 1,
    DSI_DIR_NEXT = 2,
    DSI_DIR_PRIOR = 3,
    DSI_DIR_ABSOLUTE = 4,
    DSI_DIR_RELATIVE = 5
};

enum DSICursorType : std::int32_t
{
    DSI_FORWARD_ONLY = 0,
    DSI_STATIC = 1,
    DSI_KEYSET_DRIVEN = 2,
    DSI_DYNAMIC = 3
};

enum DSIParameterType : std::int32_t
{
    PARAMETER_TYPE_INPUT = 1,
    PARAMETER_TYPE_INPUT_OUTPUT = 2,
    PARAMETER_TYPE_OUTPUT = 4
};

enum DSINullable : std::int32_t
{
    DSI_NO_NULLS = 0,
    DSI_NULLABLE = 1,
    DSI_NULLABLE_UNKNOWN = 2
};

enum PushedParamMode : std::int32_t
{
    PUSHED_PARAM_MODE_NONE = 0,
    PUSHED_PARAM_MODE_STREAMING = 1
};

// As a maximum chunk size: everything from the offset to the end of the value.
const std::int64_t RETRIEVE_ALL_DATA = -1;

// The native error code of a message that could not be found.
const std::int32_t DSI_INVALID_ERRORCODE = -1;

typedef std::map<DSIConnPropertyKey, Support::AttributeData*> DSIConnPropertyKeyValueMap;
typedef std::map<DSIStmtPropertyKey, Support::AttributeData*> DSIStmtPropertyKeyValueMap;
typedef Support::ConnSettingMap DSIConnSettingRequestMap;
typedef Support::ConnSettingResponseMap DSIConnSettingResponseMap;

}  // namespace DSI
}  // namespace Orlek

// The nested shapes of the Divero API (QueryExecution, ResultSet, Row, Datum,
// Table and the rest), expanded from the model table.
#pragma once

#include "AwsCore/Utils/DateTime.h"
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "ServiceClients/Divero/Model/DiveroModelMacros.h"
#include "ServiceClients/Divero/Model/DiveroModelTypes.h"

namespace Aws
{
namespace Divero
{
namespace Model
{
// Readers exist for shapes that responses carry, writers for shapes that
// requests carry; the access letter of the table chooses.
// clang-format off
#define DIVERO_SHAPE_READER_DECL(S_)                   \
    explicit S_(Aws::Utils::Json::JsonView in_json);   \
    S_& operator=(Aws::Utils::Json::JsonView in_json);
#define DIVERO_SHAPE_WRITER_DECL(S_) Aws::Utils::Json::JsonValue Jsonize() const;

#define DIVERO_SHAPE_READ_R(S_) DIVERO_SHAPE_READER_DECL(S_)
#define DIVERO_SHAPE_READ_R2(S_) DIVERO_SHAPE_READER_DECL(S_)
#define DIVERO_SHAPE_READ_RW(S_) DIVERO_SHAPE_READER_DECL(S_)
#define DIVERO_SHAPE_READ_W(S_)
#define DIVERO_SHAPE_WRITE_R(S_)
#define DIVERO_SHAPE_WRITE_R2(S_)
#define DIVERO_SHAPE_WRITE_RW(S_) DIVERO_SHAPE_WRITER_DECL(S_)
#define DIVERO_SHAPE_WRITE_W(S_) DIVERO_SHAPE_WRITER_DECL(S_)

#define DIVERO_DECLARE_SHAPE(S_, A_)                \
    class S_                                        \
    {                                               \
    public:                                         \
        S_() = default;                             \
        DIVERO_SHAPE_READ_##A_(S_)                  \
        DIVERO_SHAPE_WRITE_##A_(S_)                 \
        DIVERO_SHAPE_##S_(DIVERO_FLAGGED_ACCESSORS) \
                                                    \
    private:                                        \
        DIVERO_SHAPE_##S_(DIVERO_FLAGGED_FIELDS)    \
    };

DIVERO_SHAPES(DIVERO_DECLARE_SHAPE)

#undef DIVERO_DECLARE_SHAPE
// clang-format on
}  // namespace Model
}  // namespace Divero
}  // namespace Aws

// The interfaces of the single-value converters the converter factory hands out.
#pragma once

#include "Support/AutoPtr.h"

namespace Orlek
{
namespace Support
{

class ConversionResult;
class SqlCData;
class SqlData;

// The single-value converters the converter factory hands out. The conversion
// libraries derive their converters from these and give them their operations.

class ISqlToCConverter
{
public:
    virtual ~ISqlToCConverter() {}

    // Converts one fetched value into the application's buffer (the target's
    // buffer plus its offset; none asks for the length only) and stores the
    // converted length. A NULL sets the target's null flag and nothing else.
    // Problems of the value are not thrown: the last one reported comes back,
    // owned by the caller, and nothing comes back for a clean conversion.
    virtual AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlCData& io_target) = 0;
};

class ICToSqlConverter
{
public:
    virtual ~ICToSqlConverter() {}

    // Converts one application value into the SQL value. The caller sets the
    // source's buffer, offset, length and null flag first. Problems of the
    // value are not thrown: the last one reported comes back, owned by the
    // caller, and nothing comes back for a clean conversion or a NULL.
    virtual AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) = 0;
};

class ISqlToSqlConverter
{
public:
    virtual ~ISqlToSqlConverter() {}

    // Converts one SQL value into a value of another SQL type, reading what
    // the two types need from the cells' metadata. A NULL source makes the
    // target NULL. Problems of the value are not thrown: the last one met
    // comes back, owned by the caller, and nothing comes back when clean.
    virtual AutoPtr<ConversionResult> Convert(SqlData& in_source, SqlData& io_target) = 0;
};

}  // namespace Support
}  // namespace Orlek

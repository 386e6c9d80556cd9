// The interfaces of the single-value converters the converter factory hands out.
#pragma once

namespace Orlek
{
namespace Support
{

// The single-value converters the converter factory hands out. The conversion
// libraries derive their converters from these and give them their operations.

class ISqlToCConverter
{
public:
    virtual ~ISqlToCConverter() {}
};

class ICToSqlConverter
{
public:
    virtual ~ICToSqlConverter() {}
};

class ISqlToSqlConverter
{
public:
    virtual ~ISqlToSqlConverter() {}
};

}  // namespace Support
}  // namespace Orlek

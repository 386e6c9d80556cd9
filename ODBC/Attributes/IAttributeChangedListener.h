// Told of every successful set on an attribute store it listens to.
#pragma once

#include <sql.h>

namespace Orlek
{
namespace ODBC
{

class IAttributeChangedListener
{
public:
    virtual ~IAttributeChangedListener() {}

    // Called with exactly the arguments of the successful set.
    virtual void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                  SQLINTEGER in_stringLength) = 0;
};

}  // namespace ODBC
}  // namespace Orlek

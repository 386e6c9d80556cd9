// An output parameter's value, handed over once and whole.
#pragma once

#include "ODBC/DataProcessing/OutputDataSourceAdaptor.h"

namespace Orlek
{
namespace ODBC
{

class OutputParamAdaptor : public OutputDataSourceAdaptor
{
public:
    OutputParamAdaptor(Support::SqlData* in_sqlData, std::uint16_t in_parameter);

    Support::SqlData* GetData(std::int64_t in_offset, std::int64_t in_maxSize) override;
    void ResetSqlData(Support::SqlData* in_sqlData) override { m_sqlData = in_sqlData; }
};

}  // namespace ODBC
}  // namespace Orlek

// The source of an output converter: one value, read whole or part by part.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
class SqlData;
class SqlTypeMetadata;
}  // namespace Support

namespace ODBC
{

// A converter asks for the part of its value that starts at an offset; the
// adaptor says whether more of the value remains after that part.
class OutputDataSourceAdaptor
{
public:
    OutputDataSourceAdaptor(Support::SqlData* in_sqlData, Support::SqlTypeMetadata* in_metadata,
                            std::uint16_t in_column)
        : m_sqlData(in_sqlData), m_metadata(in_metadata), m_column(in_column), m_hasMoreData(true)
    {
    }
    virtual ~OutputDataSourceAdaptor() {}

    OutputDataSourceAdaptor(const OutputDataSourceAdaptor&) = delete;
    OutputDataSourceAdaptor& operator=(const OutputDataSourceAdaptor&) = delete;

    // A negative maximum size asks for the whole rest of the value.
    virtual Support::SqlData* GetData(std::int64_t in_offset, std::int64_t in_maxSize) = 0;
    virtual void ResetSqlData(Support::SqlData* in_sqlData) = 0;

    // The cell of the last GetData: the part read last.
    Support::SqlData* GetCurrentData() const { return m_sqlData; }
    Support::SqlTypeMetadata* GetMetadata() const { return m_metadata; }
    std::uint16_t GetColumn() const { return m_column; }
    bool HasMoreData() const { return m_hasMoreData; }
    void SetHasMoreData(bool in_hasMoreData) { m_hasMoreData = in_hasMoreData; }

protected:
    Support::SqlData* m_sqlData;
    Support::SqlTypeMetadata* m_metadata;
    std::uint16_t m_column;
    bool m_hasMoreData;
};

}  // namespace ODBC
}  // namespace Orlek

#pragma once

#include <cstdint>

namespace Orlek
{
namespace Support
{
class IWarningListener;
class SqlCTypeMetadata;
class SqlTypeMetadata;
}  // namespace Support

namespace DSI
{

class AbstractColumnSegment;
class ISqlToCBulkConverter;

// Consumes one column segment during a column-at-a-time fetch.
class IBulkProcessor
{
public:
    virtual ~IBulkProcessor() {}

    virtual std::uint16_t GetColumnIndex() = 0;
    virtual void Process(const AbstractColumnSegment& in_segment) = 0;
};

// The element type of column-wise execution; no class of this system implements it.
class IBulkParameterProcessor
{
public:
    virtual ~IBulkParameterProcessor() {}
};

class ISqlToCBulkConverterFactory
{
public:
    virtual ~ISqlToCBulkConverterFactory() {}

    // The caller owns the converter.
    virtual ISqlToCBulkConverter* Create(const Support::SqlTypeMetadata& in_sourceMetadata,
                                         const Support::SqlCTypeMetadata& in_targetMetadata,
                                         Support::IWarningListener* in_warningListener) const = 0;
};

}  // namespace DSI
}  // namespace Orlek

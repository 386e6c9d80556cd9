// The type fields every descriptor record holds, under ODBC's type rules.
#pragma once

#include <cstdint>

namespace Orlek
{
namespace DSI
{
class IConnection;
}  // namespace DSI

namespace Support
{
class SqlCDataTypeUtilities;
class SqlDataTypeUtilities;
class TypeMetadata;
}  // namespace Support

namespace ODBC
{

// SQL_DESC_TYPE, SQL_DESC_CONCISE_TYPE and SQL_DESC_DATETIME_INTERVAL_CODE
// hang together: setting one re-derives the others.
class DescriptorRecord
{
public:
    DescriptorRecord(DSI::IConnection& in_connection, std::int16_t in_type, std::int16_t in_intervalCode);
    virtual ~DescriptorRecord();

    // The kind's legal types other than the datetime and interval codes.
    virtual bool IsLegalGeneralType(std::int16_t in_type) = 0;
    // True when the concise type changed.
    virtual bool SetConciseType(std::int16_t in_conciseType) = 0;

    bool IsLegalConciseType(std::int16_t in_conciseType);
    void SetTypeAndIntervalCode(std::int16_t in_conciseType);
    // The SQL_DESC_TYPE rule: 9 and 10 take their concise type from the interval code.
    bool SetType(std::int16_t in_type);
    // Run when SQL_DESC_DATA_PTR is set and after parameters are populated.
    void CheckConsistency(std::int16_t in_conciseType, Support::TypeMetadata* in_metadata);

    std::int16_t GetType() const { return m_type; }
    DSI::IConnection& GetConnection() const { return m_connection; }
    std::int16_t GetIntervalCode() const { return m_intervalCode; }
    void SetIntervalCode(std::int16_t in_code) { m_intervalCode = in_code; }

protected:
    DescriptorRecord(const DescriptorRecord&) = default;
    DescriptorRecord& operator=(const DescriptorRecord&) = delete;

    bool IsCustomType(std::int16_t in_type);

    std::int16_t m_type;
    std::int16_t m_intervalCode;
    DSI::IConnection& m_connection;
    Support::SqlDataTypeUtilities* m_sqlTypeUtilities;
    Support::SqlCDataTypeUtilities* m_cTypeUtilities;
};

}  // namespace ODBC
}  // namespace Orlek

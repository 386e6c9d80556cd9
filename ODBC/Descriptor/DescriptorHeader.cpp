// The header fields every descriptor holds.
#include "ODBC/Descriptor/DescriptorHeader.h"

#include "ODBC/Descriptor/DescriptorValues.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/ComponentId.h"
#include "Support/MessageKey.h"
#include "Support/Trace.h"

#include <sqlext.h>

#include <cstring>

namespace Orlek
{
namespace ODBC
{

// Keeps a descriptor's header values in plain members and exposes them by ODBC field id. SetField
// takes a value in and GetField hands it out, both through a switch on the id, and an id outside
// the switch ends in ODBCInternalException. Integer values are copied out of the caller's memory,
// while pointer fields are stored as given and not dereferenced here. A new header counts no
// records, has an array size of 0 and binds by column.
DescriptorHeader::DescriptorHeader()
    : m_allocType(SQL_DESC_ALLOC_AUTO),
      m_arrayStatusPtr(nullptr),
      m_count(0),
      m_arraySize(0),
      m_bindOffsetPtr(nullptr),
      m_bindType(SQL_BIND_BY_COLUMN),
      m_rowsProcessedPtr(nullptr)
{
}

void DescriptorHeader::SetField(std::int16_t in_fieldId, void* in_value)
{
    switch (in_fieldId)
    {
        case SQL_DESC_ARRAY_SIZE:
            // Reads a full 64 bits, and so does the bind type below, so a caller holding a 32-bit
            // value must widen it first or the copy runs past its end.
            std::memcpy(&m_arraySize, in_value, sizeof(m_arraySize));
            return;
        case SQL_DESC_BIND_TYPE:
            std::memcpy(&m_bindType, in_value, sizeof(m_bindType));
            return;
        case SQL_DESC_ARRAY_STATUS_PTR:
            m_arrayStatusPtr = in_value;
            return;
        case SQL_DESC_BIND_OFFSET_PTR:
            m_bindOffsetPtr = in_value;
            return;
        case SQL_DESC_ROWS_PROCESSED_PTR:
            m_rowsProcessedPtr = in_value;
            return;
        case SQL_DESC_COUNT:
        {
            // The count goes through a local so that a refused value leaves m_count as it was: -1
            // throws, 0 is accepted.
            std::int16_t count = 0;
            std::memcpy(&count, in_value, sizeof(count));
            if (count < 0)
            {
                ORLEK_THROW(Support::ErrorException(Support::DIAG_INVALID_DSCPTR_INDEX,
                                                    Support::SUPPORT_ERROR, MSG_KEY("IllegalArgument")));
            }
            m_count = count;
            return;
        }
        case SQL_DESC_ALLOC_TYPE:
            // The allocation type can be read by id but changes only through SetAllocType.
            ORLEK_THROW(ODBCInternalException(MSG_KEY("CannotSetDescAllocType")));
        default:
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidDescFieldIdent")));
    }
}

void DescriptorHeader::GetField(std::int16_t in_fieldId, void* out_value, std::int32_t* out_length) const
{
    switch (in_fieldId)
    {
        case SQL_DESC_COUNT:
            // The member's type decides the width written, so out_value needs room for 16 bits
            // here but 64 for the array size and bind type.
            WriteFieldValue(m_count, out_value, out_length);
            return;
        case SQL_DESC_ALLOC_TYPE:
            WriteFieldValue(m_allocType, out_value, out_length);
            return;
        case SQL_DESC_ARRAY_SIZE:
            WriteFieldValue(m_arraySize, out_value, out_length);
            return;
        case SQL_DESC_BIND_TYPE:
            WriteFieldValue(m_bindType, out_value, out_length);
            return;
        case SQL_DESC_ARRAY_STATUS_PTR:
            WriteFieldValue(m_arrayStatusPtr, out_value, out_length);
            return;
        case SQL_DESC_BIND_OFFSET_PTR:
            WriteFieldValue(m_bindOffsetPtr, out_value, out_length);
            return;
        case SQL_DESC_ROWS_PROCESSED_PTR:
            WriteFieldValue(m_rowsProcessedPtr, out_value, out_length);
            return;
        default:
            ORLEK_THROW(ODBCInternalException(MSG_KEY("InvalidDescFieldIdent")));
    }
}

}  // namespace ODBC
}  // namespace Orlek

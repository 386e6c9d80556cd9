/*
 * Manages cells of C-side data and recycles them through a pool. Get takes a cell from the free
 * list and gives it the requested type, or builds a new one when the list is empty, and Release
 * puts a cell back. The lock covers only the free list; a cell is retyped after it has left the
 * list.
 */
#include "Support/SqlCData.h"

#include "Support/SingletonWrapperT.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWErrors.h"

#include <new>

namespace Orlek
{
namespace Support
{

SqlCDataPool* SqlCDataPool::s_poolInstance = nullptr;

SqlCData::SqlCData(SqlCTypeMetadataFactory* in_factory, int16_t in_cType)
    : m_metadata(),
      m_buffer(nullptr),
      m_dataLength(0),
      m_offset(0),
      m_convertedLength(0),
      m_isNull(false),
      m_hasBuffer(true),
      m_factory(in_factory)
{
    m_metadata = m_factory->CreateNewSqlCTypeMetadata(in_cType);
}

SqlCData::~SqlCData() {}

void SqlCData::SetSqlCType(int16_t in_cType)
{
    m_buffer = nullptr;
    m_isNull = false;
    m_convertedLength = 0;
    m_offset = 0;
    m_hasBuffer = true;
    // With an unchanged type code the metadata object is kept and only set back to its defaults,
    // which saves an allocation.
    if (!m_metadata.IsNull() && m_metadata->GetCType() == in_cType)
    {
        m_factory->ResetTypeDefaults(m_metadata.Get());
        return;
    }
    m_metadata = m_factory->CreateNewSqlCTypeMetadata(in_cType);
}

SqlCDataPool::SqlCDataPool() : m_factory(SingletonWrapperT<SqlCTypeMetadataFactory>::GetInstance()) {}

SqlCDataPool::SqlCDataPool(SqlCTypeMetadataFactory* in_factory) : m_factory(in_factory) {}

SqlCDataPool::~SqlCDataPool()
{
    // Only cells on the free list are deleted here; those handed out by Get belong to their
    // holders.
    for (SqlCData* cell : m_freeCells)
    {
        delete cell;
    }
}

AutoPtr<SqlCData> SqlCDataPool::Get(int16_t in_cType)
{
    SqlCData* cell = nullptr;
    {
        CriticalSectionLock lock(m_lock);
        if (!m_freeCells.empty())
        {
            cell = m_freeCells.back();
            m_freeCells.pop_back();
        }
    }
    if (nullptr == cell)
    {
        return AutoPtr<SqlCData>(new SqlCData(m_factory, in_cType));
    }
    // The holder takes the cell before SetSqlCType runs, since that call throws for a code without
    // defaults.
    AutoPtr<SqlCData> holder(cell);
    holder->SetSqlCType(in_cType);
    return holder;
}

// Called from destructors: a cell the list has no room for goes with io_data instead.
void SqlCDataPool::Release(AutoPtr<SqlCData>& io_data)
{
    CriticalSectionLock lock(m_lock);
    ORLEK_TDW_ASSERT(!io_data.IsNull());
    try
    {
        m_freeCells.push_back(io_data.Get());
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    // Ownership is given up only after push_back has succeeded, so the cell has one owner at each
    // step.
    io_data.Detach();
}

}  // namespace Support
}  // namespace Orlek

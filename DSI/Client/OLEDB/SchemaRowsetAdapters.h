// The schema-rowset adapters of the catalog results that OLE DB presents in another form.
#pragma once

#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

namespace Orlek
{
namespace DSI
{

// IS_GRANTABLE (6) as a bit.
class TablePrivilegesResultAdapter : public MappedSchemaResultAdapter
{
public:
    TablePrivilegesResultAdapter();
};

// IS_GRANTABLE (9) as a bit.
class ColumnPrivilegesResultAdapter : public MappedSchemaResultAdapter
{
public:
    ColumnPrivilegesResultAdapter();
};

// IS_NULLABLE (10) as a bit, DATA_TYPE (11) as the type indicator with the unsigned attribute (28).
class ColumnsSchemaResultAdapter : public MappedSchemaResultAdapter
{
public:
    ColumnsSchemaResultAdapter();
};

// UPDATE_RULE (13) and DELETE_RULE (14) as texts.
class ForeignKeysResultAdapter : public MappedSchemaResultAdapter
{
public:
    ForeignKeysResultAdapter();
};

// ORDINAL (6) declared as a 32-bit integer.
class PrimaryKeysResultAdapter : public MappedSchemaResultAdapter
{
public:
    PrimaryKeysResultAdapter();
};

// PROCEDURE_TYPE (3) counted from 1; the wrapped column list.
class ProceduresResultAdapter : public MappedSchemaResultAdapter
{
public:
    ProceduresResultAdapter();
};

// IS_NULLABLE (8) as the wrapped bit, DATA_TYPE (9) as the type indicator with the unsigned attribute (16).
class ProcedureColumnsResultAdapter : public MappedSchemaResultAdapter
{
public:
    ProcedureColumnsResultAdapter();
};

}  // namespace DSI
}  // namespace Orlek

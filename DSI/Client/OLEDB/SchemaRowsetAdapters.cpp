// The schema-rowset adapters of the catalog results that OLE DB presents in another form.
#include "DSI/Client/OLEDB/SchemaRowsetAdapters.h"

namespace Orlek
{
namespace DSI
{

namespace
{

// The columns adapter's fixed columns.
const std::uint16_t isNullableColumnNum = 10;
// Read as an SQL type code and served under the same number as a type indicator, so the cell and
// the caller's value hold different codes.
const std::uint16_t dataTypeColumnNum = 11;
// Only a second source for the type indicator. It has no rule of its own, so a caller that
// retrieves it gets the wrapped value.
const std::uint16_t isUnsignedColumnNum = 28;

// The foreign-keys adapter's fixed columns.
const std::uint16_t updateRuleColumnNum = 13;
const std::uint16_t deleteRuleColumnNum = 14;

// The procedure-columns adapter's fixed columns.
const std::uint16_t procedureIsNullableColumnNum = 8;
const std::uint16_t procedureDataTypeColumnNum = 9;
const std::uint16_t procedureUnsignedColumnNum = 16;

const std::uint16_t procedureTypeColumnNum = 3;

}  // namespace

// Column 6 appears three times: as the new description, as the cell that holds the wrapped text,
// and as a rule that reads its own column. The final 0 fills the second source, which YES_AS_BIT
// does not use.
TablePrivilegesResultAdapter::TablePrivilegesResultAdapter()
    : MappedSchemaResultAdapter({{6, "IS_GRANTABLE", ADAPTER_SQL_BIT, false, false}}, {6},
                                {{6, YES_AS_BIT, 6, 0}})
{
}

ColumnPrivilegesResultAdapter::ColumnPrivilegesResultAdapter()
    : MappedSchemaResultAdapter({{9, "IS_GRANTABLE", ADAPTER_SQL_BIT, false, false}}, {9},
                                {{9, YES_AS_BIT, 9, 0}})
{
}

// Columns 6, 14 and 15 change only their declared type; without a rule, their values are fetched
// directly from the wrapped result. Column 28 needs a cell although it is not replaced, because
// the type indicator reads it.
ColumnsSchemaResultAdapter::ColumnsSchemaResultAdapter()
    : MappedSchemaResultAdapter({{6, "ORDINAL_POSITION", ADAPTER_SQL_INTEGER, true, true},
                                 {isNullableColumnNum, "IS_NULLABLE", ADAPTER_SQL_BIT, false, false},
                                 {dataTypeColumnNum, "DATA_TYPE", ADAPTER_SQL_SMALLINT, true, false},
                                 {14, "CHARACTER_OCTET_LENGTH", ADAPTER_SQL_INTEGER, true, true},
                                 {15, "NUMERIC_PRECISION", ADAPTER_SQL_SMALLINT, true, true}},
                                {dataTypeColumnNum, isUnsignedColumnNum, isNullableColumnNum},
                                {{isNullableColumnNum, YES_AS_BIT, isNullableColumnNum, 0},
                                 {dataTypeColumnNum, TYPE_INDICATOR, dataTypeColumnNum, isUnsignedColumnNum}})
{
}

// Both rule columns are declared nullable because a code without a text becomes NULL. ORDINAL is
// only redeclared.
ForeignKeysResultAdapter::ForeignKeysResultAdapter()
    : MappedSchemaResultAdapter({{12, "ORDINAL", ADAPTER_SQL_INTEGER, true, false},
                                 {updateRuleColumnNum, "UPDATE_RULE", ADAPTER_SQL_WVARCHAR, false, true},
                                 {deleteRuleColumnNum, "DELETE_RULE", ADAPTER_SQL_WVARCHAR, false, true}},
                                {updateRuleColumnNum, deleteRuleColumnNum},
                                {{updateRuleColumnNum, RULE_TEXT, updateRuleColumnNum, 0},
                                 {deleteRuleColumnNum, RULE_TEXT, deleteRuleColumnNum, 0}})
{
}

// With no cells and no rules, each value comes straight from the wrapped result and only the
// description of column 6 differs.
PrimaryKeysResultAdapter::PrimaryKeysResultAdapter()
    : MappedSchemaResultAdapter({{6, "ORDINAL", ADAPTER_SQL_INTEGER, true, false}}, {}, {})
{
}

// The empty replacement list leaves the adapter without a column list of its own, so
// GetSelectColumns answers with the wrapped one. Only the value changes, for example from 2 to 3.
ProceduresResultAdapter::ProceduresResultAdapter()
    : MappedSchemaResultAdapter({}, {procedureTypeColumnNum},
                                {{procedureTypeColumnNum, PLUS_ONE, procedureTypeColumnNum, 0}})
{
}

// IS_NULLABLE uses BIT_COPY, which takes an integer or a "YES" text, where the columns adapter
// expects text only. Columns 7, 12 and 13 are redeclared without a rule. Column 16 has a cell only
// so that the type indicator can read it.
ProcedureColumnsResultAdapter::ProcedureColumnsResultAdapter()
    : MappedSchemaResultAdapter(
          {{7, "ORDINAL_POSITION", ADAPTER_SQL_INTEGER, true, true},
           {procedureIsNullableColumnNum, "IS_NULLABLE", ADAPTER_SQL_BIT, false, false},
           {procedureDataTypeColumnNum, "DATA_TYPE", ADAPTER_SQL_SMALLINT, true, false},
           {12, "CHARACTER_OCTET_LENGTH", ADAPTER_SQL_INTEGER, true, false},
           {13, "NUMERIC_PRECISION", ADAPTER_SQL_INTEGER, true, false}},
          {procedureDataTypeColumnNum, procedureUnsignedColumnNum, procedureIsNullableColumnNum},
          {{procedureIsNullableColumnNum, BIT_COPY, procedureIsNullableColumnNum, 0},
           {procedureDataTypeColumnNum, TYPE_INDICATOR, procedureDataTypeColumnNum,
            procedureUnsignedColumnNum}})
{
}

}  // namespace DSI
}  // namespace Orlek

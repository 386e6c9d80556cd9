// Fuzzes the reading of GetQueryResults answers through the model: any answer
// is read without crash, rows and columns are all kept, and an enumeration
// value is only ever read from its own name.
#include "AwsCore/Utils/Json/JsonSerializer.h"
#include "fuzz/AwsAnswers.h"
#include "fuzz/FuzzSupport.h"
#include "ServiceClients/Divero/Model/DiveroResults.h"

using namespace Aws::Divero::Model;
using Aws::Utils::Json::JsonValue;
using Aws::Utils::Json::JsonView;
using Orlek::Fuzz::Shown;

namespace
{
// The member as the model reads it: the lower-camel spelling wins, null counts as absent.
JsonView Member(const JsonView& in_object, const char* in_lower, const char* in_upper)
{
    // Member lookups happen only on objects. The empty view returned otherwise can be passed to
    // Member or ListLength again, so a missing parent simply yields missing children.
    if (!in_object.IsObject())
    {
        return JsonView();
    }
    // ValueExists is false for a null member, so {"columnInfo": null, "ColumnInfo": [...]} falls
    // through to the second spelling.
    if (in_object.ValueExists(in_lower))
    {
        return in_object.GetObject(in_lower);
    }
    return in_object.ValueExists(in_upper) ? in_object.GetObject(in_upper) : JsonView();
}

std::size_t ListLength(const JsonView& in_value)
{
    // A member of another type counts as an empty list: "Rows": "x" must give zero rows.
    return in_value.IsListType() ? in_value.AsArray().GetLength() : 0;
}

void CheckColumns(const JsonView& in_metadata, const std::vector<ColumnInfo>& in_columns)
{
    const JsonView list = Member(in_metadata, "columnInfo", "ColumnInfo");
    // The lengths must agree before the loop, which uses positions of the read columns to index
    // the sent list.
    FUZZ_CHECK(ListLength(list) == in_columns.size(), "%zu columns sent, %zu read", ListLength(list),
               in_columns.size());
    for (std::size_t i = 0; i < in_columns.size(); ++i)
    {
        const ColumnNullable nullable = in_columns[i].GetNullable();
        // The check runs one way: a sent name that was read as not set is not reported.
        if (ColumnNullable::NOT_SET == nullable)
        {
            continue;
        }
        const JsonView sent = Member(list.AsArray()[i], "nullable", "Nullable");
        // A missing or non-string member compares as an empty name, so a value made from a number
        // such as 5 is caught.
        const std::string name = sent.IsString() ? sent.AsString() : std::string();
        FUZZ_CHECK(NameOf(nullable) == name, "nullability \"%s\" read as \"%s\"", Shown(name).c_str(),
                   Shown(NameOf(nullable)).c_str());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    // The views taken below point into this document, so it has to outlive the last check.
    const std::unique_ptr<JsonValue> payload = Orlek::Fuzz::AnswerOf(in_data, in_size);
    if (!payload)
    {
        return 0;
    }
    const GetQueryResultsResult page = Orlek::Fuzz::PageOf(*payload);

    // Both spellings are the same here, so a lower-camel variant of this member is not looked up.
    const JsonView resultSet = Member(payload->View(), "ResultSet", "ResultSet");
    const std::vector<Row>& rows = page.GetResultSet().GetRows();
    FUZZ_CHECK(ListLength(Member(resultSet, "Rows", "Rows")) == rows.size(), "%zu rows read", rows.size());
    for (const Row& row : rows)
    {
        for (const Datum& datum : row.GetData())
        {
            // An unset value must carry no text, but a set one may be empty, which keeps NULL
            // apart from "".
            FUZZ_CHECK(datum.VarCharValueHasBeenSet() || datum.GetVarCharValue().empty(), "a value not set");
        }
    }
    CheckColumns(Member(resultSet, "ResultSetMetadata", "ResultSetMetadata"),
                 page.GetResultSet().GetResultSetMetadata().GetColumnInfo());
    (void)page.GetNextToken();
    (void)page.GetUpdateCount();
    return 0;
}

// Query-text commands of the fake data source: executions that throw, declared parameters, described results.
#include "fakes/DSI/FakeQueryScript.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/MessageKey.h"
#include "Support/SqlData.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "fakes/DSI/FakeDataSource.h"
#include "fakes/DSI/FakeExecution.h"
#include "fakes/DSI/FakeQueryText.h"
#include "fakes/DSI/FakeTypedResultSet.h"

#include <sql.h>
#include <sqlucode.h>

#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>

namespace Orlek
{
namespace DSI
{
namespace Fake
{

namespace
{

// Parses a query text into one command with its data, then plays that command back whenever the
// statement is prepared or executed. The constructor picks the command by prefix and splits the
// text; the parameter count, the declarations and the prepare-time columns are then answered from
// what it stored. Execute reads the inputs first, then throws, or writes the outputs set by set
// and adds the results. Output texts stay templates until then, and Render fills them from the
// inputs and pushed pieces of the same set. One builder makes the columns for both preparation and
// result, so the two descriptions agree.
const std::string THROW_PREFIX = "THROW ";
const std::string PARAMS_PREFIX = "PARAMS ";
const std::string COLUMNS_PREFIX = "COLUMNS ";
const std::string COUNTS_PREFIX = "COUNTS ";
// The spaces on both sides belong to the separator, so a column named "ROWS_ID" does not cut the
// text.
const std::string ROWS_SEPARATOR = " ROWS ";
const std::string STEPPED_SUFFIX = " STEPPED";
// Compared exactly and case-sensitively, for cells as well as outputs, so a character value cannot
// be the text "NULL" itself.
const std::string NULL_TEXT = "NULL";

// The value cell's buffer must hold at least sizeof(Integer) bytes. Text that does not start with
// a number makes std::stoll throw, before the cell is touched.
template <typename Integer>
void WriteInteger(const std::string& in_text, Support::SqlData& io_data)
{
    const Integer value = static_cast<Integer>(std::stoll(in_text));
    std::memcpy(io_data.GetBuffer(), &value, sizeof(value));
    // Copying the bytes does not touch the null flag, so it is cleared here.
    io_data.SetNull(false);
}

// Chooses the form by the type of the target cell, not by the look of the text: "42" becomes
// characters in a VARCHAR output and four bytes in an INTEGER one.
void WriteValue(const std::string& in_text, Support::SqlData& io_data)
{
    if (io_data.GetMetadata()->IsAnyCharacterType())
    {
        // Offset 0 and RETRIEVE_ALL_DATA ask for the whole text in a single call.
        DSITypeUtilities::OutputWVarCharStringData(Support::orlek_wstring(in_text.c_str()), &io_data, 0,
                                                   RETRIEVE_ALL_DATA);
        return;
    }
    switch (io_data.GetMetadata()->GetSqlType())
    {
        case SQL_INTEGER:
            WriteInteger<std::int32_t>(in_text, io_data);
            return;
        case SQL_SMALLINT:
            WriteInteger<std::int16_t>(in_text, io_data);
            return;
        default:
            throw std::runtime_error("The fake writes only integer and character outputs.");
    }
}

}  // namespace

bool FakeQueryScript::IsScript(const std::string& in_query)
{
    return StartsWith(in_query, THROW_PREFIX) || StartsWith(in_query, COUNTS_PREFIX) ||
           StartsWith(in_query, PARAMS_PREFIX) || StartsWith(in_query, COLUMNS_PREFIX);
}

// The text must satisfy IsScript: one that matches none of the other three prefixes is cut and
// read as COLUMNS. Malformed numbers in COUNTS throw from here, so no half-parsed script comes
// into being.
FakeQueryScript::FakeQueryScript(const Support::orlek_wstring& in_query)
    : FakeQueryCommand(in_query), m_command(COMMAND_COLUMNS)
{
    const std::string text = in_query.GetAsAnsiString(Support::ENC_UTF8);
    if (StartsWith(text, THROW_PREFIX))
    {
        m_command = COMMAND_THROW;
        m_argument = text.substr(THROW_PREFIX.size());
        return;
    }
    if (StartsWith(text, COUNTS_PREFIX))
    {
        m_command = COMMAND_COUNTS;
        // "COUNTS 3,0,5" gives the counts 3, 0 and 5, and later three results in that order.
        // Nothing after the prefix gives no counts and so no results.
        std::istringstream counts(text.substr(COUNTS_PREFIX.size()));
        std::string count;
        while (std::getline(counts, count, ','))
        {
            m_counts.push_back(std::stoull(count));
        }
        return;
    }
    const bool isParams = StartsWith(text, PARAMS_PREFIX);
    m_command = isParams ? COMMAND_PARAMS : COMMAND_COLUMNS;
    std::string body = text.substr(isParams ? PARAMS_PREFIX.size() : COLUMNS_PREFIX.size());
    // The size test comes first because the subtraction is unsigned and would wrap on a shorter
    // body. PARAMS never looks for the suffix, so an output may end in that word.
    m_isStepped = !isParams && (body.size() > STEPPED_SUFFIX.size()) &&
                  (0 == body.compare(body.size() - STEPPED_SUFFIX.size(), STEPPED_SUFFIX.size(), STEPPED_SUFFIX));
    if (m_isStepped)
    {
        // The suffix must go before the rows are split, or it would become part of the last cell.
        // "n INTEGER ROWS 1|2 STEPPED" leaves "n INTEGER ROWS 1|2", then the rows "1|2" and the
        // column "n INTEGER".
        body.erase(body.size() - STEPPED_SUFFIX.size());
    }
    const std::size_t rows = isParams ? std::string::npos : body.find(ROWS_SEPARATOR);
    if (std::string::npos != rows)
    {
        ParseRows(body.substr(rows + ROWS_SEPARATOR.size()));
        body.erase(rows);
    }
    std::istringstream items(body);
    std::string item;
    while (std::getline(items, item, ';'))
    {
        if (isParams)
        {
            // An output text cannot contain ";", since the split happens before the declaration is
            // read.
            m_declarations.push_back(ParseDeclaration(TrimSpaces(item)));
            continue;
        }
        std::istringstream words(item);
        Column column;
        std::string type;
        // Extraction stops at white space, so a type is written without any: "DECIMAL(10, 2)"
        // would arrive as "DECIMAL(10," and get scale 0.
        words >> column.m_name >> type;
        column.m_type = ParseType(type);
        m_columns.push_back(column);
    }
}

// Values are kept as text, spaces included, and converted only when a result is made. "1,a|2"
// gives the rows {"1", "a"} and {"2"}. An empty piece between two commas is an empty text, while a
// comma at the end of a row adds no value.
void FakeQueryScript::ParseRows(const std::string& in_text)
{
    std::istringstream rows(in_text);
    std::string row;
    while (std::getline(rows, row, '|'))
    {
        std::istringstream values(row);
        std::string value;
        m_rows.emplace_back();
        while (std::getline(values, value, ','))
        {
            m_rows.back().push_back(value);
        }
    }
}

// "DECIMAL(10,2)" gives size 10 and scale 2. For "VARCHAR(20)" the closing parenthesis is read in
// place of the comma and the scale stays 0. Without parentheses both are 0, and a name not in the
// table leaves the type at INTEGER.
FakeQueryScript::TypeShape FakeQueryScript::ParseType(const std::string& in_text)
{
    struct Name
    {
        const char* m_text;
        std::int16_t m_sqlType;
    };
    static const Name s_names[] = {{"INTEGER", SQL_INTEGER},
                                   {"VARCHAR", SQL_VARCHAR},
                                   {"WVARCHAR", SQL_WVARCHAR},
                                   {"DECIMAL", SQL_DECIMAL}};
    const std::size_t open = in_text.find('(');
    const std::string name = in_text.substr(0, open);
    TypeShape shape{SQL_INTEGER, 0, 0};
    for (const Name& known : s_names)
    {
        if (name == known.m_text)
        {
            shape.m_sqlType = known.m_sqlType;
        }
    }
    if (std::string::npos != open)
    {
        std::istringstream numbers(in_text.substr(open + 1));
        char comma = 0;
        numbers >> shape.m_size >> comma >> shape.m_scale;
    }
    return shape;
}

// "OUT VARCHAR(20) id {1}" gives an output parameter of length 20 with the template "id {1}". A
// direction other than OUT or INOUT counts as input.
FakeQueryScript::Declaration FakeQueryScript::ParseDeclaration(const std::string& in_text)
{
    Declaration declaration{PARAMETER_TYPE_INPUT, SQL_INTEGER, 0, false, std::string()};
    std::istringstream words(in_text);
    std::string direction;
    std::string type;
    words >> direction >> type;
    if ("OUT" == direction)
    {
        declaration.m_direction = PARAMETER_TYPE_OUTPUT;
    }
    else if ("INOUT" == direction)
    {
        declaration.m_direction = PARAMETER_TYPE_INPUT_OUTPUT;
    }
    const TypeShape shape = ParseType(type);
    declaration.m_sqlType = shape.m_sqlType;
    declaration.m_length = shape.m_size;
    std::string output;
    // The rest of the line is taken whole, so an output may contain spaces; only those around it
    // are trimmed. An empty rest means that no output is written.
    std::getline(words, output);
    declaration.m_output = TrimSpaces(output);
    declaration.m_hasOutput = !declaration.m_output.empty();
    return declaration;
}

// Must agree with Declare, which registers the parameters from the same list.
std::uint16_t FakeQueryScript::GetNumParams()
{
    return (COMMAND_PARAMS == m_command) ? static_cast<std::uint16_t>(m_declarations.size())
                                         : FakeQueryCommand::GetNumParams();
}

void FakeQueryScript::Declare(IParameterManager& io_manager)
{
    // Parameter numbers start at 1 and the list at 0. For the other commands the list is empty and
    // nothing is registered.
    for (std::size_t index = 0; index < m_declarations.size(); ++index)
    {
        const Declaration& declaration = m_declarations[index];
        IParameterSource* source = io_manager.RegisterParameter(static_cast<std::uint16_t>(index + 1));
        source->SetSQLType(declaration.m_sqlType);
        if (SQL_VARCHAR == declaration.m_sqlType)
        {
            source->SetLength(declaration.m_length);
        }
        source->SetParameterType(declaration.m_direction);
        source->SetNullable(DSI_NULLABLE);
    }
}

void FakeQueryScript::Execute(FakeExecution& io_execution)
{
    // Inputs are read before the command is looked at, so even an execution that throws has
    // consumed them.
    io_execution.ReadInputs();
    if (COMMAND_THROW == m_command)
    {
        // Only the exact text selects std::bad_alloc; with a trailing space it would be the
        // message of a runtime_error.
        if ("BAD_ALLOC" == m_argument)
        {
            throw std::bad_alloc();
        }
        throw std::runtime_error(m_argument);
    }
    const std::vector<FakePush>& inputs = io_execution.GetInputs();
    // This check runs ahead of the outputs and results, so one default input in any set fails the
    // execution before either is produced. The first one in input order is reported.
    for (const FakePush& input : inputs)
    {
        if (input.m_isDefault)
        {
            throw BadDefaultParamException(MSG_KEY("DefaultParamNotSupported"),
                                           static_cast<std::int64_t>(input.m_parameterSet),
                                           input.m_parameter);
        }
    }
    if ((nullptr != io_execution.GetOutputIter()) && (COMMAND_PARAMS == m_command))
    {
        WriteOutputs(inputs, io_execution.GetPushes(), *io_execution.GetOutputIter());
    }
    AddResults(io_execution.SucceedEverySet(), io_execution.GetResults());
}

// in_sets is what SucceedEverySet returned, and only PARAMS uses it. COUNTS adds one result per
// number, in the order of the text.
void FakeQueryScript::AddResults(std::uint64_t in_sets, DSIResults& io_results) const
{
    if (COMMAND_PARAMS == m_command)
    {
        io_results.AddResult(new DSISimpleRowCountResult(in_sets));
        return;
    }
    if (COMMAND_COLUMNS == m_command)
    {
        io_results.AddResult(MakeColumnsResult());
        return;
    }
    for (std::uint64_t count : m_counts)
    {
        io_results.AddResult(new DSISimpleRowCountResult(count));
    }
}

IResult* FakeQueryScript::MakeColumnsResult() const
{
    // The result set takes ownership of its columns, so each execution builds new ones and leaves
    // those held for the preparation alone.
    std::unique_ptr<DSIResultSetColumns> columns = MakeColumns();
    std::vector<std::vector<FakeCell>> cells(m_rows.size());
    for (std::size_t row = 0; row < m_rows.size(); ++row)
    {
        for (std::uint16_t index = 0; index < columns->GetColumnCount(); ++index)
        {
            // A row shorter than the column list is filled up with NULL, and values beyond the
            // last column are dropped. With two columns the row "7" becomes 7 and NULL.
            const std::string& text = (index < m_rows[row].size()) ? m_rows[row][index] : NULL_TEXT;
            cells[row].push_back(MakeCell(text, *columns->GetColumn(index)->GetMetadata()));
        }
    }
    FakeTypedResultSet* result = new FakeTypedResultSet(std::move(columns), cells);
    if (m_isStepped)
    {
        result->SetStepped();
    }
    return result;
}

IColumns* FakeQueryScript::GetPrepareColumns()
{
    if (COMMAND_COLUMNS != m_command)
    {
        return FakeQueryCommand::GetPrepareColumns();
    }
    // Built on the first request and kept, as the caller gets a plain pointer that stays valid
    // only while this object lives.
    if (!m_prepareColumns)
    {
        m_prepareColumns = MakeColumns();
    }
    return m_prepareColumns.get();
}

std::unique_ptr<DSIResultSetColumns> FakeQueryScript::MakeColumns() const
{
    Support::SqlTypeMetadataFactory factory;
    std::unique_ptr<DSIResultSetColumns> columns(new DSIResultSetColumns());
    for (const Column& column : m_columns)
    {
        Support::SqlTypeMetadata* metadata = factory.CreateNewSqlTypeMetadata(column.m_type.m_sqlType);
        if (metadata->IsExactNumericType())
        {
            // For DECIMAL(10,2) the precision is 10 and the scale 2; the other types ignore the
            // scale.
            metadata->SetPrecision(static_cast<std::int16_t>(column.m_type.m_size));
            metadata->SetScale(column.m_type.m_scale);
        }
        DSIColumnMetadata* columnMetadata = new DSIColumnMetadata();
        columnMetadata->m_name = Support::orlek_wstring(column.m_name.c_str());
        columnMetadata->m_label = columnMetadata->m_name;
        columnMetadata->m_charOrBinarySize = column.m_type.m_size;
        columnMetadata->m_unnamed = false;
        columns->AddColumn(new DSIColumn(metadata, columnMetadata));
    }
    return columns;
}

// Text in the column's own encoding, a number's bytes, or NULL.
FakeCell FakeQueryScript::MakeCell(const std::string& in_text, const Support::SqlTypeMetadata& in_metadata)
{
    // Tested before the type, so NULL works in a column of any type, even DECIMAL, whose other
    // values throw below.
    if (NULL_TEXT == in_text)
    {
        return FakeCell();
    }
    if (in_metadata.IsAnyCharacterType())
    {
        return FakeCell(Support::orlek_wstring(in_text.c_str()).GetAsAnsiString(in_metadata.GetEncoding()));
    }
    if (SQL_INTEGER != in_metadata.GetSqlType())
    {
        throw std::runtime_error("The fake's rows hold only character and integer values.");
    }
    // The cell holds exactly four bytes, which the result set later copies unchanged into the
    // value buffer.
    return FakeCell::Of(static_cast<std::int32_t>(std::stoll(in_text)));
}

// The output iterator writes a set's values into the application's buffers at the Next after it.
void FakeQueryScript::WriteOutputs(const std::vector<FakePush>& in_inputs,
                                   const std::vector<FakePush>& in_pushes,
                                   IParameterSetIter& io_outputIter) const
{
    std::vector<IParameterSource*> sources;
    // The loop must run until Next returns false: that last call is what delivers the values of
    // the final set.
    while (io_outputIter.Next())
    {
        const std::uint64_t set = io_outputIter.GetParameterSetIndex();
        io_outputIter.GetParameterSet()->GetParamSources(sources);
        for (IParameterSource* source : sources)
        {
            const std::uint16_t parameter = source->GetParameterNumber();
            // Parameter 1 is declaration 0. A parameter without an output is skipped, which leaves
            // its cell untouched.
            if ((parameter > m_declarations.size()) || !m_declarations[parameter - 1].m_hasOutput)
            {
                continue;
            }
            const std::string& output = m_declarations[parameter - 1].m_output;
            Support::SqlData& data = *source->GetSqlDataForOutput();
            if (NULL_TEXT == output)
            {
                data.SetNull(true);
                continue;
            }
            WriteValue(Render(output, set, in_inputs, in_pushes), data);
        }
    }
}

// In set 2, with 7 as input 1, "id {1} of {set}" becomes "id 7 of 2". Inserted text is not scanned
// again, so braces inside an input value stay as they are. A name other than "set" must be a
// number, or std::stoul throws.
std::string FakeQueryScript::Render(const std::string& in_template, std::uint64_t in_set,
                                    const std::vector<FakePush>& in_inputs,
                                    const std::vector<FakePush>& in_pushes) const
{
    std::string text;
    std::size_t position = 0;
    while (position < in_template.size())
    {
        const std::size_t open = in_template.find('{', position);
        const std::size_t close = (std::string::npos == open) ? open : in_template.find('}', open);
        // An opening brace that is never closed is no placeholder; the rest is copied as it
        // stands.
        if (std::string::npos == close)
        {
            text += in_template.substr(position);
            break;
        }
        text += in_template.substr(position, open - position);
        const std::string name = in_template.substr(open + 1, close - open - 1);
        text += ("set" == name)
                    ? std::to_string(in_set)
                    : InputText(in_set, static_cast<std::uint16_t>(std::stoul(name)), in_inputs, in_pushes);
        position = close + 1;
    }
    return text;
}

// A pushed value is the join of its pieces; an integer shows in decimal.
std::string FakeQueryScript::InputText(std::uint64_t in_set, std::uint16_t in_parameter,
                                       const std::vector<FakePush>& in_inputs,
                                       const std::vector<FakePush>& in_pushes) const
{
    const FakePush* value = nullptr;
    std::string bytes;
    for (const FakePush& push : in_pushes)
    {
        if ((push.m_parameterSet == in_set) && (push.m_parameter == in_parameter))
        {
            value = &push;
            // Pieces are joined as bytes and converted only at the end, so a character split
            // between two pieces still comes out whole. The null flag and the encoding are those
            // of the last piece.
            bytes += push.m_bytes;
        }
    }
    for (const FakePush& input : in_inputs)
    {
        // Pushed pieces win over an input of the same set and parameter. Among the inputs the
        // first match wins, because it ends the null test.
        if ((nullptr == value) && (input.m_parameterSet == in_set) && (input.m_parameter == in_parameter))
        {
            value = &input;
            bytes = input.m_bytes;
        }
    }
    if ((nullptr == value) || value->m_isNull)
    {
        return NULL_TEXT;
    }
    const bool isInteger = (in_parameter <= m_declarations.size()) &&
                           (SQL_INTEGER == m_declarations[in_parameter - 1].m_sqlType);
    // Only a value of exactly four bytes is read as a number; any other size is converted as text.
    if (isInteger && (sizeof(std::int32_t) == bytes.size()))
    {
        std::int32_t number = 0;
        std::memcpy(&number, bytes.data(), sizeof(number));
        return std::to_string(number);
    }
    return Support::orlek_wstring(bytes.data(), static_cast<std::int32_t>(bytes.size()), value->m_encoding)
        .GetAsAnsiString(Support::ENC_UTF8);
}

}  // namespace Fake
}  // namespace DSI
}  // namespace Orlek

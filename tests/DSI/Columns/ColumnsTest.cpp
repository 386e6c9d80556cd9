/*
 * Covers column metadata, single result columns and the two column lists. The fixture's helpers
 * build columns on the heap from a type code and a name, and the tests then read them back
 * directly, by position or by name. Failed lookups go through ExpectBadColumn(), which checks the
 * whole exception. Log output is caught by RecordingLogger, whose lines are compared by index, so
 * the order of the log calls matters.
 */
#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIMetadataColumns.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIException.h"
#include "Support/IHasher.h"
#include "Support/ILogger.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/SupportExceptions.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Orlek;
using namespace Orlek::DSI;

namespace
{

// The ODBC codes of the two types, as CreateNewSqlTypeMetadata takes them.
const std::int16_t SQL_VARCHAR_TYPE = 12;
const std::int16_t SQL_INTEGER_TYPE = 4;

// Records what the columns write at TRACE.
class RecordingLogger : public Support::ILogger
{
public:
    std::string GetLocale() override { return "en-US"; }
    // Reports the most detailed level, so that code which asks for the level first does not skip
    // its output.
    Support::LogLevel GetLogLevel() override { return Support::LOG_TRACE; }
    void LogDebug(const char*, const char*, const char*, const char*, ...) override {}
    void LogError(const char*, const char*, const char*, const Support::ErrorException&) override {}
    void LogError(const char*, const char*, const char*, const char*, ...) override {}
    void LogFatal(const char*, const char*, const char*, const char*, ...) override {}
    // Goes into the same list as the trace lines, so the tests can check how both interleave. The
    // namespace argument is dropped.
    void LogFunctionEntrance(const char*, const char* in_className, const char* in_functionName) override
    {
        m_lines.push_back(std::string("enter ") + in_className + "::" + in_functionName);
    }
    void LogInfo(const char*, const char*, const char*, const char*, ...) override {}
    void LogTrace(const char*, const char*, const char*, const char* in_format, ...) override
    {
        // vsnprintf cuts a longer message to 255 characters and still terminates it.
        char buffer[256];
        va_list args;
        va_start(args, in_format);
        std::vsnprintf(buffer, sizeof(buffer), in_format, args);
        va_end(args);
        m_lines.push_back(buffer);
    }
    void LogWarning(const char*, const char*, const char*, const char*, ...) override {}
    void SetLocale(const std::string&) override {}
    void SetLogLevel(Support::LogLevel) override {}

    // Public because the tests read it directly, in the order of the calls.
    std::vector<std::string> m_lines;
};

class ColumnsTest : public ::testing::Test
{
protected:
    // Returns a raw pointer that the caller must hand to a column or delete. m_unnamed is cleared
    // by hand, because fresh metadata starts as unnamed and setting m_name alone does not change
    // that.
    DSIColumnMetadata* Metadata(const char* in_name)
    {
        DSIColumnMetadata* metadata = new DSIColumnMetadata();
        metadata->m_name = Support::orlek_wstring(in_name);
        metadata->m_unnamed = false;
        return metadata;
    }

    // The tests release just the returned column, or give it to an owning list, and leave both
    // metadata objects to it.
    DSIResultSetColumn* Column(const char* in_name, std::int16_t in_sqlType = SQL_VARCHAR_TYPE)
    {
        return new DSIResultSetColumn(m_factory.CreateNewSqlTypeMetadata(in_sqlType), Metadata(in_name));
    }

    Support::SqlTypeMetadataFactory m_factory;
};

// Takes the lookup as a callable, so that it runs inside the try block here. Each message must
// carry exactly one parameter, the name or the number that was asked for, as text.
template <typename t_Call>
void ExpectBadColumn(t_Call in_call, const char* in_key, const char* in_param)
{
    try
    {
        in_call();
        ADD_FAILURE() << "no exception, expected " << in_key;
    }
    catch (const BadColumnException& e)
    {
        EXPECT_EQ(Support::orlek_wstring(in_key), e.GetMessageKeyOrText());
        EXPECT_EQ(Support::DSI_ERROR, e.GetComponentId());
        EXPECT_EQ(Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        ASSERT_EQ(1u, e.GetMessageParams().size());
        EXPECT_EQ(Support::orlek_wstring(in_param), e.GetMessageParams()[0]);
    }
}

// The label starts as null while the name starts as empty but not null. The next test shows that
// equality keeps these two states apart, so a default must not slip from one to the other.
TEST_F(ColumnsTest, FreshMetadataHasTheDefaults)
{
    DSIColumnMetadata metadata;
    EXPECT_TRUE(metadata.m_label.IsNull());
    EXPECT_FALSE(metadata.m_name.IsNull());
    EXPECT_TRUE(metadata.m_name.IsEmpty());
    EXPECT_TRUE(metadata.m_tableName.IsEmpty());
    EXPECT_EQ(DSI_NULLABLE_UNKNOWN, metadata.m_nullable);
    EXPECT_EQ(DSI_SEARCHABLE, metadata.m_searchable);
    EXPECT_EQ(DSI_READ_ONLY, metadata.m_updatable);
    EXPECT_EQ(DSI_COERCIBILITY_COERCIBLE, metadata.m_collatingCoercibility);
    EXPECT_EQ(0u, metadata.m_charOrBinarySize);
    EXPECT_FALSE(metadata.m_autoUnique);
    EXPECT_FALSE(metadata.m_caseSensitive);
    EXPECT_TRUE(metadata.m_unnamed);
    EXPECT_TRUE(metadata.m_sortable);
    EXPECT_EQ(0, metadata.GetType());
    ASSERT_FALSE(metadata.m_collation.IsNull());
    EXPECT_EQ(Support::orlek_wstring("BINARY"), metadata.m_collation->GetCollationName());
    // Compares addresses: fresh metadata refers to the one shared default collation and makes none
    // of its own.
    EXPECT_EQ(DSIColumnMetadata::GetDefaultCollation().Get(), metadata.m_collation.Get());
}

TEST_F(ColumnsTest, EqualityDistinguishesNullFromEmptyLabel)
{
    DSIColumnMetadata first;
    DSIColumnMetadata second;
    EXPECT_TRUE(first == second);
    // An empty label is a value, unlike the null label of first, so the two objects differ until
    // first gets an empty label as well.
    second.m_label = Support::orlek_wstring("");
    EXPECT_FALSE(first == second);
    first.m_label = Support::orlek_wstring("");
    EXPECT_TRUE(first == second);
    // The default is true, so this makes a difference in a single flag.
    first.m_sortable = false;
    EXPECT_FALSE(first == second);

    // A separate binary collation is an equal collation.
    DSIColumnMetadata own(Support::SharedPtr<ICollation>(new DSIBinaryCollation()));
    // The collations here are different objects, so equality has to ask the collation and not
    // compare pointers.
    EXPECT_TRUE(own == DSIColumnMetadata());
}

TEST_F(ColumnsTest, CloneIsEqualAndSharesTheCollation)
{
    DSIColumnMetadata original;
    original.m_name = Support::orlek_wstring("c");
    original.m_charOrBinarySize = 12;
    // Clone() returns an object that the caller must delete.
    std::unique_ptr<DSIColumnMetadata> copy(original.Clone());
    EXPECT_TRUE(*copy == original);
    // The copy is not deep here: both objects point to the same collation.
    EXPECT_EQ(original.m_collation.Get(), copy->m_collation.Get());
}

TEST_F(ColumnsTest, ColumnSizeFollowsTheCharacterSize)
{
    std::unique_ptr<DSIResultSetColumn> column(Column("text"));
    column->GetColumnMetadata()->m_charOrBinarySize = 40;
    EXPECT_EQ(40u, column->GetColumnSize());
    // Changed after the first query on purpose. The second answer of 7 shows that the size is read
    // on each call and not kept from the first one.
    column->GetColumnMetadata()->m_charOrBinarySize = 7;
    EXPECT_EQ(7u, column->GetColumnSize());

    std::unique_ptr<DSIResultSetColumn> number(Column("n", SQL_INTEGER_TYPE));
    number->GetColumnMetadata()->m_charOrBinarySize = 40;
    // An integer ignores the character size of 40. Its size is 10, the number of decimal digits in
    // 2147483647.
    EXPECT_EQ(10u, number->GetColumnSize());
}

TEST_F(ColumnsTest, ColumnAnswersFromItsMetadata)
{
    std::unique_ptr<DSIResultSetColumn> column(Column("amount"));
    // Points at the column's own metadata, so the changes below show in its answers. The column
    // keeps ownership.
    DSIColumnMetadata* metadata = column->GetColumnMetadata();
    metadata->m_tableName = Support::orlek_wstring("orders");
    metadata->m_nullable = DSI_NO_NULLS;
    metadata->m_caseSensitive = true;
    Support::orlek_wstring text;
    column->GetLabel(text);
    // The missing label comes back as null; it is not replaced by the name "amount".
    EXPECT_TRUE(text.IsNull());
    column->GetName(text);
    EXPECT_EQ(Support::orlek_wstring("amount"), text);
    column->GetTableName(text);
    EXPECT_EQ(Support::orlek_wstring("orders"), text);
    EXPECT_EQ(DSI_NO_NULLS, column->IsNullable());
    EXPECT_TRUE(column->IsCaseSensitive());
    EXPECT_FALSE(column->IsUnnamed());
    EXPECT_EQ(metadata->m_collation.Get(), column->GetCollation());
    // The hasher belongs to the caller, hence the unique_ptr.
    std::unique_ptr<Support::IHasher> hasher(column->CreateHasher(1));
    EXPECT_NE(nullptr, hasher.get());
}

TEST_F(ColumnsTest, MetadataWithoutCollationIsRefused)
{
    DSIColumnMetadata* metadata = new DSIColumnMetadata();
    // Replaces the default collation, which a fresh object always has, by an empty pointer.
    metadata->m_collation = Support::SharedPtr<ICollation>();
    try
    {
        DSIResultSetColumn column(m_factory.CreateNewSqlTypeMetadata(SQL_VARCHAR_TYPE), metadata);
        FAIL() << "accepted a metadata without collation";
    }
    catch (const Support::InvalidArgumentException& e)
    {
        EXPECT_EQ(Support::orlek_wstring("InvalidArgument"), e.GetMessageKeyOrText());
        EXPECT_EQ(Support::DSI_ERROR, e.GetComponentId());
        EXPECT_EQ(Support::DIAG_GENERAL_ERROR, e.GetStateKey());
        ASSERT_EQ(2u, e.GetMessageParams().size());
        // The first parameter names the source file that throws, so moving the check to another
        // file breaks this line.
        EXPECT_NE(std::string::npos,
                  e.GetMessageParams()[0].GetAsEncodedBytes(Support::ENC_UTF8).find("DSIColumn.cpp"));
    }
}

TEST_F(ColumnsTest, ColumnsAreFoundByPositionAndCaseSensitiveName)
{
    // With true the list owns its columns and deletes them, which is why the results of Column()
    // can be passed straight in.
    DSIResultSetColumns columns(true);
    columns.AddColumn(Column("a"));
    columns.AddColumn(Column("b"));
    columns.AddColumn(Column("a"));
    EXPECT_EQ(3, columns.GetColumnCount());

    // The name "a" stands at positions 0 and 2, and the lookup returns the first.
    EXPECT_EQ(0, columns.GetColumnIndex(Support::orlek_wstring("a")));
    EXPECT_EQ(1, columns.GetColumnIndex(std::string("b")));
    // The cast selects the overload that looks up by position.
    EXPECT_EQ(columns.GetColumn(static_cast<std::uint16_t>(0)), columns.GetColumn(std::string("a")));
    EXPECT_EQ(columns.GetColumn(static_cast<std::uint16_t>(1)),
              columns.GetColumn(Support::orlek_wstring("b")));

    // The list does hold "a", so this fails because of the case alone.
    ExpectBadColumn([&] { columns.GetColumn(Support::orlek_wstring("A")); }, "InvalidColumnName", "A");
    ExpectBadColumn([&] { columns.GetColumnIndex(std::string("c")); }, "InvalidColumnName", "c");
    // Positions count from 0, so with three columns 3 is the first one outside.
    ExpectBadColumn([&] { columns.GetColumn(static_cast<std::uint16_t>(3)); }, "InvalidColumnNum", "3");
    EXPECT_EQ(3, columns.GetColumnCount());
}

TEST_F(ColumnsTest, NonOwningListLeavesItsColumnsAlone)
{
    std::unique_ptr<DSIResultSetColumn> column(Column("kept"));
    {
        // With false the list leaves the columns to others. The inner block ends its life before
        // the column is read again; a list that deleted it would leave a dangling pointer here and
        // a second delete at the end of the test.
        DSIResultSetColumns columns(false);
        columns.AddColumn(column.get());
    }
    Support::orlek_wstring name;
    column->GetName(name);
    EXPECT_EQ(Support::orlek_wstring("kept"), name);
}

TEST_F(ColumnsTest, ColumnsLogTheirNameAndType)
{
    DSIResultSetColumns columns(true);
    columns.AddColumn(Column("id", SQL_INTEGER_TYPE));
    RecordingLogger logger;
    columns.LogColumns(&logger);
    // One line for the list, then three for the column: its entrance, its name and its type.
    ASSERT_EQ(4u, logger.m_lines.size());
    EXPECT_EQ("enter DSIResultSetColumns::LogColumns", logger.m_lines[0]);
    EXPECT_EQ("enter DSIColumn::LogColumn", logger.m_lines[1]);
    EXPECT_EQ("\tName: id", logger.m_lines[2]);
    // Takes the expected type name from the column itself, so the test does not depend on the
    // wording.
    EXPECT_EQ("\tType: " + columns.GetColumn(static_cast<std::uint16_t>(0))
                               ->GetMetadata()
                               ->GetTypeName()
                               .GetAsEncodedBytes(Support::ENC_UTF8),
              logger.m_lines[3]);
}

TEST_F(ColumnsTest, CustomColumnKeepsItsTag)
{
    DSICustomMetadataColumn column(m_factory.CreateNewSqlTypeMetadata(SQL_VARCHAR_TYPE), Metadata("extra"),
                                   7);
    EXPECT_EQ(7, column.GetCustomMetadataColumnTag());
}

TEST_F(ColumnsTest, MetadataColumnsPutCustomColumnsAfterTheOutputColumns)
{
    // This vector owns the output columns, and the one below lends plain pointers to the list. The
    // custom columns even live on the stack, so DSIMetadataColumns must delete neither kind.
    std::vector<std::unique_ptr<DSIOutputMetadataColumn>> outputOwner;
    std::vector<DSIOutputMetadataColumn*> output;
    const DSIOutputMetadataColumnTag tags[] = {DSI_TAG_TABLE_CAT, DSI_TAG_TABLE_SCHEM, DSI_TAG_TABLE_NAME};
    for (DSIOutputMetadataColumnTag tag : tags)
    {
        outputOwner.emplace_back(new DSIOutputMetadataColumn(
            m_factory.CreateNewSqlTypeMetadata(SQL_VARCHAR_TYPE), Metadata("out"), tag, DSI_NOT_DERIVED));
        output.push_back(outputOwner.back().get());
    }
    DSICustomMetadataColumn first(m_factory.CreateNewSqlTypeMetadata(SQL_VARCHAR_TYPE), Metadata("first"), 1);
    DSICustomMetadataColumn second(m_factory.CreateNewSqlTypeMetadata(SQL_VARCHAR_TYPE), Metadata("second"),
                                   2);
    std::vector<DSICustomMetadataColumn*> custom = {&first, &second};

    DSIMetadataColumns columns(output, custom);
    // The positions run on across both groups: 0 to 2 for the output columns, 3 and 4 for the
    // custom ones, and 5 is refused.
    EXPECT_EQ(5, columns.GetColumnCount());
    EXPECT_EQ(output[2], columns.GetColumn(static_cast<std::uint16_t>(2)));
    EXPECT_EQ(&first, columns.GetColumn(static_cast<std::uint16_t>(3)));
    EXPECT_EQ(&second, columns.GetColumn(static_cast<std::uint16_t>(4)));
    ExpectBadColumn([&] { columns.GetColumn(static_cast<std::uint16_t>(5)); }, "InvalidColumnNum", "5");

    RecordingLogger logger;
    columns.LogColumns(&logger);
    // One entrance line for the list and three lines for each of the five columns make 16.
    ASSERT_EQ(1u + 5u * 3u, logger.m_lines.size());
    EXPECT_EQ("enter DSIMetadataColumns::LogColumns", logger.m_lines[0]);
    EXPECT_EQ("\tName: second", logger.m_lines[14]);
}

}  // namespace

// The five filter kinds of catalog arguments.

#include "CatalogTestDoubles.h"

#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/SqlData.h"
#include "Support/SupportExceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Orlek::DSI;
using namespace Orlek::DSI::CatalogTest;
using Orlek::Support::orlek_wstring;

namespace
{

// Keeps a null argument apart from an empty one, since the filters treat them differently.
// Arg(nullptr) gives a default-constructed string, which an ordinary filter reads as no
// restriction, while Arg("") gives an empty string, which rejects the value "x".
orlek_wstring Arg(const char* in_text)
{
    return (nullptr == in_text) ? orlek_wstring() : orlek_wstring(in_text);
}

// Writes a row's value (null for NULL) into the filter's cell, as a source does.
void SetCell(const DSIMetadataFilter& in_filter, const char* in_value)
{
    Orlek::Support::SqlData* cell = in_filter.GetSqlData();
    if (nullptr == in_value)
    {
        // Only the null flag changes here. The buffer keeps the bytes of the value written before,
        // which NullValueIsNotJudgedByTheBytesOfTheRowBefore depends on.
        cell->SetNull(true);
        return;
    }
    // One filter is given several values in turn, so a flag left by an earlier NULL has to be
    // cleared before the new value counts.
    cell->SetNull(false);
    DSITypeUtilities::OutputWVarCharStringData(orlek_wstring(in_value), cell, 0, RETRIEVE_ALL_DATA);
}

// Filter() takes no argument and judges whatever the cell holds, so the value must be written
// first. The value stays in the cell afterwards, which makes repeated calls on one filter behave
// like successive rows.
bool Passes(const DSIMetadataFilter& in_filter, const char* in_value)
{
    SetCell(in_filter, in_value);
    return in_filter.Filter();
}

// Counterpart of SetCell for the two-byte cell. The value comes by pointer so that null can mean
// NULL while 0 stays an ordinary value.
void SetSmallInt(const SmallIntMetadataFilter& in_filter, const std::int16_t* in_value)
{
    Orlek::Support::SqlData* cell = in_filter.GetSqlData();
    if (nullptr == in_value)
    {
        cell->SetNull(true);
        return;
    }
    cell->SetNull(false);
    // The size is that of the integer pointed to, two bytes, and not that of the pointer.
    std::memcpy(cell->GetBuffer(), in_value, sizeof(*in_value));
}

// Lets a parsed list be compared with plain string literals. Order and empty entries survive, so
// {"a", "", "b"} differs from {"a", "b"}.
std::vector<std::string> Utf8List(const std::vector<orlek_wstring>& in_values)
{
    std::vector<std::string> out;
    for (const orlek_wstring& value : in_values)
    {
        out.push_back(Utf8(value));
    }
    return out;
}

// Supplies the connection that the filters are built on. GoogleTest creates a new fixture object
// for each test, so settings made on the connection in one test do not reach the next.
class FiltersTest : public ::testing::Test
{
protected:
    CatalogHandles m_handles;
    // Refers to a part of m_handles and must stay declared after it, because members are
    // initialised in the order of declaration.
    TestConnection& m_connection = m_handles.m_connection;
};

// A null argument restricts nothing and lets even NULL pass. Otherwise the value must be
// identical: case counts, a longer value such as "sales1" fails, and the trailing blank in "sales
// " is not trimmed, unlike in an identifier argument.
TEST_F(FiltersTest, OrdinaryArgumentComparesBytesExactly)
{
    struct Case
    {
        const char* m_argument;
        const char* m_value;
        bool m_passes;
    };
    const Case cases[] = {
        {nullptr, "anything", true},
        {nullptr, nullptr, true},
        {"", "", true},
        {"", "x", false},
        {"sales", "sales", true},
        {"sales", "SALES", false},
        {"sales ", "sales", false},
        {"sales", "sales1", false},
    };
    for (const Case& c : cases)
    {
        // A new filter for each case starts with its own cell, so no value carries over from the
        // previous case.
        OAMetadataFilter filter(m_connection, Arg(c.m_argument), DSI_TAG_TABLE_CAT, true);
        EXPECT_EQ(c.m_passes, Passes(filter, c.m_value))
            << (c.m_argument ? c.m_argument : "<null>") << " vs " << (c.m_value ? c.m_value : "<NULL>");
    }
}

// If the argument contains a complete quoted part, only the text between the quotes remains: x"a
// b"y becomes a b. A single opening quote is kept as text, so "abc stays as it is. Without a
// quoted part only trailing blanks go, never leading ones. With an empty quote string the quote is
// an ordinary character, and "abc" followed by two blanks loses just the blanks.
TEST_F(FiltersTest, IdentifierIsUnquotedOrRightTrimmed)
{
    struct Case
    {
        const char* m_argument;
        const char* m_quote;
        const char* m_identifier;
    };
    const Case cases[] = {
        {"\"Sales\"", "\"", "Sales"}, {"x\"a b\"y", "\"", "a b"}, {"\"abc", "\"", "\"abc"},
        {"abc  ", "\"", "abc"},       {"  abc", "\"", "  abc"},   {"\"abc\"  ", "", "\"abc\""},
        {nullptr, "\"", "<NULL>"},
    };
    for (const Case& c : cases)
    {
        IDMetadataFilter filter(m_connection, Arg(c.m_argument), Arg(c.m_quote), DSI_TAG_TABLE_NAME, true);
        orlek_wstring identifier;
        // Reads the parsed identifier back instead of calling Filter(), which ignores case and so
        // could not show that the capital in Sales is kept.
        filter.GetStringFilterValue(identifier);
        EXPECT_EQ(c.m_identifier, Utf8(identifier)) << (c.m_argument ? c.m_argument : "<null>");
    }
}

// Quoting decides how the identifier is cut out of the argument but does not make the comparison
// case-sensitive: "Sales" in quotes still matches SALES and sales.
TEST_F(FiltersTest, IdentifierComparesWithoutRegardToCase)
{
    IDMetadataFilter quoted(m_connection, "\"Sales\"", "\"", DSI_TAG_TABLE_NAME, true);
    for (const char* value : {"Sales", "SALES", "sales"})
    {
        EXPECT_TRUE(Passes(quoted, value)) << value;
    }
    EXPECT_FALSE(Passes(quoted, "Sales1"));

    IDMetadataFilter percent(m_connection, "a%", "\"", DSI_TAG_COLUMN_NAME, true);
    EXPECT_TRUE(Passes(percent, "A%"));
    EXPECT_FALSE(Passes(percent, "abc")) << "% is an ordinary character of an identifier";
}

// Entries are split at commas and trimmed, then lose one pair of quotes, either single quotes or
// the given quote string. Blanks inside the quotes go too, so ' VIEW ' becomes VIEW. Only one
// layer is removed: "'TABLE'" keeps its single quotes. A comma at the end adds no entry, but two
// commas in the middle leave an empty one.
TEST_F(FiltersTest, ValueListParsesEntries)
{
    struct Case
    {
        const char* m_text;
        const char* m_quote;
        std::vector<std::string> m_entries;
    };
    // A bare % yields no entries, whereas % with blanks around it is parsed like other text and
    // yields the entry "%". The next test shows what this means for matching.
    const Case cases[] = {
        {"TABLE,VIEW,", "\"", {"TABLE", "VIEW"}},
        {"'TABLE', 'VIEW'", "\"", {"TABLE", "VIEW"}},
        {"\"TABLE\",' VIEW '", "\"", {"TABLE", "VIEW"}},
        {"\"'TABLE'\"", "\"", {"'TABLE'"}},
        {"a,,b", "\"", {"a", "", "b"}},
        {" % ", "\"", {"%"}},
        {"%", "\"", {}},
        {nullptr, "\"", {}},
    };
    for (const Case& c : cases)
    {
        VLMetadataFilter filter(m_connection, Arg(c.m_text), Arg(c.m_quote), DSI_TAG_TABLE_TYPE, true);
        EXPECT_EQ(c.m_entries, Utf8List(filter.GetFilterValues())) << (c.m_text ? c.m_text : "<null>");
    }
}

// One matching entry is enough. Null and a bare % let every value pass, but an empty or blank
// argument rejects TABLE, so having no usable entry is not the same as having no restriction. " %
// " is a literal entry that matches the value "%" and not TABLE. NULL passes for "a,,b" because of
// the empty entry in the middle, and fails for "TABLE,VIEW".
TEST_F(FiltersTest, ValueListMatchesAnyEntryWithoutRegardToCase)
{
    struct Case
    {
        const char* m_text;
        const char* m_value;
        bool m_passes;
    };
    const Case cases[] = {
        {"TABLE,VIEW", "VIEW", true},
        {"TABLE,VIEW", "table", true},
        {"TABLE,VIEW", "SYSTEM TABLE", false},
        {"%", "anything", true},
        {nullptr, "anything", true},
        {" % ", "TABLE", false},
        {" % ", "%", true},
        {"", "TABLE", false},
        {"   ", "TABLE", false},
        {"TABLE,VIEW", nullptr, false},
        {"a,,b", nullptr, true},
    };
    for (const Case& c : cases)
    {
        VLMetadataFilter filter(m_connection, Arg(c.m_text), "\"", DSI_TAG_TABLE_TYPE, true);
        EXPECT_EQ(c.m_passes, Passes(filter, c.m_value))
            << (c.m_text ? c.m_text : "<null>") << " vs " << (c.m_value ? c.m_value : "<NULL>");
    }
}

// An empty entry in last place, once the closing comma is dropped, is an error: "a,," throws,
// while "a,,b" in ValueListParsesEntries is accepted.
TEST_F(FiltersTest, ValueListWithANullEntryFails)
{
    for (const char* text : {",", "a,,", " , "})
    {
        try
        {
            // The constructor parses the list, so it is construction that has to throw; Filter()
            // is not reached.
            VLMetadataFilter filter(m_connection, text, "\"", DSI_TAG_TABLE_TYPE, true);
            // ADD_FAILURE does not leave the test, so the remaining texts are still tried after
            // one of them fails to throw.
            ADD_FAILURE() << "expected InvalidFilterVal for " << text;
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(orlek_wstring("InvalidFilterVal"), e.GetMessageKeyOrText()) << text;
            EXPECT_TRUE(e.GetMessageParams().empty());
        }
    }
}

// % stands for any run of characters, also an empty one, and _ for exactly one. The C++ literal
// "a\\_b" is the pattern a\_b, whose escaped underscore matches a_b but not axb. Unlike
// identifiers and value lists, patterns compare with regard to case.
TEST_F(FiltersTest, PatternMatchesThroughTheLikeMatcher)
{
    struct Case
    {
        const char* m_pattern;
        const char* m_value;
        bool m_passes;
    };
    const Case cases[] = {
        {nullptr, "x", true},     {"sales%", "sales1", true}, {"sales%", "SALES1", false},
        {"s_les", "sales", true}, {"a\\_b", "a_b", true},     {"a\\_b", "axb", false},
        {"%", "", true},
    };
    for (const Case& c : cases)
    {
        PVMetadataFilter filter(m_connection, Arg(c.m_pattern), "\\", DSI_TAG_TABLE_CAT, true);
        EXPECT_EQ(c.m_passes, Passes(filter, c.m_value))
            << (c.m_pattern ? c.m_pattern : "<null>") << " vs " << c.m_value;
    }
}

// An escape sequence counts as a search pattern even if it stands for one literal text: a\_b
// matches only a_b and still reports true. A null pattern reports false.
TEST_F(FiltersTest, PatternKnowsWhetherItHasASearchPattern)
{
    struct Case
    {
        const char* m_pattern;
        const char* m_escape;
        bool m_hasSearchPattern;
    };
    const Case cases[] = {{nullptr, "\\", false}, {"orders", "\\", false}, {"ord%", "\\", true},
                          {"o_d", "\\", true},    {"a\\_b", "\\", true},   {"a\\\\b", "\\", true},
                          {"a\\b", "", false}};
    for (const Case& c : cases)
    {
        // With an empty escape string the backslash is ordinary text, so a\b is accepted here and
        // reports no pattern. The same text with a backslash as escape throws in the next test.
        PVMetadataFilter filter(m_connection, Arg(c.m_pattern), Arg(c.m_escape), DSI_TAG_TABLE_NAME, true);
        EXPECT_EQ(c.m_hasSearchPattern, filter.HasSearchPattern()) << (c.m_pattern ? c.m_pattern : "<null>");
    }
}

// The escape character must be followed by something it can escape. In a\b it precedes a plain
// letter, and the constructor throws a Support::ErrorException, not the DSIException of the value
// list.
TEST_F(FiltersTest, PatternWithAnInvalidEscapeSequenceFails)
{
    try
    {
        PVMetadataFilter filter(m_connection, "a\\b", "\\", DSI_TAG_TABLE_NAME, true);
        FAIL() << "expected InvalidEscapeSequence";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ(orlek_wstring("InvalidEscapeSequence"), e.GetMessageKeyOrText());
    }
}

// The tag chooses the comparison. For DSI_TAG_SCOPE the argument is a lower bound: with 1, the
// values 1 and 2 pass and 0 fails, and NULL passes. For DSI_TAG_DATA_TYPE the value must be equal,
// and NULL fails.
TEST_F(FiltersTest, SmallIntegerEqualsOrBoundsTheScope)
{
    // Named constants are needed because SetSmallInt takes the address of the value.
    const std::int16_t zero = 0;
    const std::int16_t one = 1;
    const std::int16_t two = 2;
    const std::int16_t four = 4;

    SmallIntMetadataFilter scope(m_connection, DSI_TAG_SCOPE, 1);
    SetSmallInt(scope, &one);
    EXPECT_TRUE(scope.Filter());
    SetSmallInt(scope, &two);
    EXPECT_TRUE(scope.Filter());
    SetSmallInt(scope, nullptr);
    EXPECT_TRUE(scope.Filter());
    SetSmallInt(scope, &zero);
    EXPECT_FALSE(scope.Filter());

    SmallIntMetadataFilter dataType(m_connection, DSI_TAG_DATA_TYPE, 4);
    SetSmallInt(dataType, &four);
    EXPECT_TRUE(dataType.Filter());
    // A NULL value fails, though the cell still holds the 4 of the row before.
    SetSmallInt(dataType, nullptr);
    EXPECT_FALSE(dataType.Filter());
    SetSmallInt(dataType, &two);
    EXPECT_FALSE(dataType.Filter());
}

// The bytes of an earlier row stay in the cell when a NULL is written; the
// filters judge the NULL as an absent (empty) name, never by those bytes.
TEST_F(FiltersTest, NullValueIsNotJudgedByTheBytesOfTheRowBefore)
{
    OAMetadataFilter ordinary(m_connection, "sales", DSI_TAG_TABLE_CAT, true);
    // The matching value goes first on purpose: its bytes are then still in the buffer when NULL
    // is written, so a filter that ignored the null flag would wrongly pass the next line.
    EXPECT_TRUE(Passes(ordinary, "sales"));
    EXPECT_FALSE(Passes(ordinary, nullptr));

    OAMetadataFilter empty(m_connection, "", DSI_TAG_TABLE_CAT, true);
    // Here the old bytes would fail, and the NULL has to pass because an absent name equals the
    // empty argument.
    SetCell(empty, "sales");
    EXPECT_TRUE(Passes(empty, nullptr));

    PVMetadataFilter prefix(m_connection, "s%", "\\", DSI_TAG_TABLE_SCHEM, true);
    EXPECT_TRUE(Passes(prefix, "sales"));
    // The pattern s% needs at least an s, so the empty name fails; the bare % below accepts it.
    EXPECT_FALSE(Passes(prefix, nullptr));

    PVMetadataFilter all(m_connection, "%", "\\", DSI_TAG_TABLE_SCHEM, true);
    SetCell(all, "sales");
    EXPECT_TRUE(Passes(all, nullptr));

    IDMetadataFilter identifier(m_connection, "sales", "\"", DSI_TAG_TABLE_CAT, true);
    EXPECT_TRUE(Passes(identifier, "SALES"));
    EXPECT_FALSE(Passes(identifier, nullptr));

    VLMetadataFilter types(m_connection, "VIEW", "\"", DSI_TAG_TABLE_TYPE, true);
    EXPECT_TRUE(Passes(types, "VIEW"));
    EXPECT_FALSE(Passes(types, nullptr));
}

// Clone returns a raw pointer that the caller must delete, hence the unique_ptr around each
// result. A clone has to carry over the tag, the parsed argument and the way of comparing.
TEST_F(FiltersTest, ClonesKeepTheArgumentWithoutParsingAgain)
{
    // A blank list rejects TABLE. The clone must keep that state and not turn into a filter
    // without restriction.
    VLMetadataFilter nothing(m_connection, "  ", "\"", DSI_TAG_TABLE_TYPE, true);
    std::unique_ptr<DSIMetadataFilter> nothingClone(nothing.Clone());
    EXPECT_FALSE(Passes(*nothingClone, "TABLE"));
    EXPECT_NE(nothing.GetSqlData(), nothingClone->GetSqlData()) << "a clone has its own cell";

    IDMetadataFilter quoted(m_connection, "\"Orders\"", "\"", DSI_TAG_TABLE_NAME, true);
    std::unique_ptr<DSIMetadataFilter> quotedClone(quoted.Clone());
    orlek_wstring identifier;
    // The cast is unchecked and relies on Clone returning the same kind of filter as the one it
    // was called on.
    static_cast<IDMetadataFilter&>(*quotedClone).GetStringFilterValue(identifier);
    EXPECT_EQ("Orders", Utf8(identifier));
    EXPECT_EQ(DSI_TAG_TABLE_NAME, quotedClone->GetTag());

    PVMetadataFilter pattern(m_connection, "sa%", "\\", DSI_TAG_TABLE_CAT, true);
    std::unique_ptr<DSIMetadataFilter> patternClone(pattern.Clone());
    EXPECT_TRUE(Passes(*patternClone, "sales"));
    EXPECT_FALSE(Passes(*patternClone, "bsales"));

    OAMetadataFilter ordinary(m_connection, "Sales", DSI_TAG_TABLE_SCHEM, true);
    std::unique_ptr<DSIMetadataFilter> ordinaryClone(ordinary.Clone());
    EXPECT_EQ(DSI_TAG_TABLE_SCHEM, ordinaryClone->GetTag());
    EXPECT_TRUE(Passes(*ordinaryClone, "Sales"));
    EXPECT_FALSE(Passes(*ordinaryClone, "sales"));

    SmallIntMetadataFilter small(m_connection, DSI_TAG_DATA_TYPE, 7);
    std::unique_ptr<DSIMetadataFilter> smallClone(small.Clone());
    EXPECT_EQ(7, static_cast<SmallIntMetadataFilter&>(*smallClone).GetInt16FilterValue());
}

// A kind that keeps the root's Clone.
class BareFilter : public DSIMetadataFilter
{
public:
    // The root needs only a tag, so this kind can be built without a connection.
    BareFilter() : DSIMetadataFilter(DSI_TAG_TABLE_CAT) {}
    bool Filter() const override { return true; }
    // There is no cell behind this filter, so it must not be handed to SetCell or Passes, which
    // dereference the pointer.
    Orlek::Support::SqlData* GetSqlData() const override { return nullptr; }
    void LogFilter(Orlek::Support::ILogger*) const override {}
    void Accept(DSIMetadataRestrictionGenerator*) const override {}
};

// A filter kind that does not override Clone gets an exception from the root, not a null pointer.
TEST_F(FiltersTest, RootCloneIsAnInvalidOperation)
{
    BareFilter filter;
    try
    {
        std::unique_ptr<DSIMetadataFilter> clone(filter.Clone());
        FAIL() << "expected InvalidOperationException";
    }
    catch (const Orlek::Support::InvalidOperationException& e)
    {
        EXPECT_EQ(Orlek::Support::DSI_ERROR, e.GetComponentId());
        // The whole vector is compared, so a change to any one of these strings in the root's
        // Clone has to be repeated here.
        const std::vector<orlek_wstring> expected{"DSIMetadataFilter::Clone", "Client/DSIMetadataFilter",
                                                  "30"};
        EXPECT_EQ(expected, e.GetMessageParams());
    }
}

TEST_F(FiltersTest, LogFilterWritesTheArgumentAtTraceLevel)
{
    RecordingLogger log;
    // The temporary filter lives until the end of the full statement, so LogFilter still runs on a
    // complete object.
    OAMetadataFilter(m_connection, "sales", DSI_TAG_TABLE_CAT, true).LogFilter(&log);
    // A default-constructed argument is logged as <NULL>, which keeps it apart from an empty
    // string in the log.
    OAMetadataFilter(m_connection, orlek_wstring(), DSI_TAG_TABLE_CAT, true).LogFilter(&log);
    VLMetadataFilter(m_connection, "TABLE,VIEW", "\"", DSI_TAG_TABLE_TYPE, true).LogFilter(&log);
    SmallIntMetadataFilter(m_connection, DSI_TAG_DATA_TYPE, -4).LogFilter(&log);
    const std::vector<std::string> expected{
        "Filter string (in UTF-8) is sales", "Filter string (in UTF-8) is <NULL>",
        "Filter strings are (in UTF-8): TABLE, VIEW", "Filter value is -4"};
    // Comparing the whole list also checks the order and that each call wrote just one line.
    EXPECT_EQ(expected, log.m_traceLines);

    RecordingLogger quiet;
    quiet.m_level = Orlek::Support::LOG_DEBUG;
    PVMetadataFilter(m_connection, "x%", "\\", DSI_TAG_TABLE_CAT, true).LogFilter(&quiet);
    EXPECT_TRUE(quiet.m_traceLines.empty());
}

// A logger that fails while it writes a trace line.
class FailingTraceLogger : public RecordingLogger
{
public:
    // Only LogTrace is replaced; the error count that the next test reads is inherited from
    // RecordingLogger.
    void LogTrace(const char*, const char*, const char*, const char*, ...) override
    {
        throw DSIException(orlek_wstring("FuncNotSupported"));
    }
};

TEST_F(FiltersTest, LoggingFailureNeverLeavesLogFilter)
{
    FailingTraceLogger log;
    const OAMetadataFilter ordinary(m_connection, "sales", DSI_TAG_TABLE_CAT, true);
    const VLMetadataFilter types(m_connection, "TABLE", "\"", DSI_TAG_TABLE_TYPE, true);
    const SmallIntMetadataFilter scope(m_connection, DSI_TAG_SCOPE, 1);
    // The casts give the braced list one element type; three different pointer types would not let
    // it be deduced.
    for (const DSIMetadataFilter* filter :
         {static_cast<const DSIMetadataFilter*>(&ordinary), static_cast<const DSIMetadataFilter*>(&types),
          static_cast<const DSIMetadataFilter*>(&scope)})
    {
        EXPECT_NO_THROW(filter->LogFilter(&log));
    }
    EXPECT_EQ(3, log.m_errors) << "each failure is logged as the current exception";
}

}  // namespace

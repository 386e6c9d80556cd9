/*
 * Checks how a statement answers for its properties: the stored defaults, which values it accepts,
 * which substitute it offers for a refused one, and the errors raised for keys it does not know.
 * The fixture wraps plain integers in attribute data, so the tests can work with numbers. Limits
 * are themselves stored properties, so storing a value under a limit key changes what Supported
 * and Similar report for the key it bounds. The last test needs no statement and checks the shared
 * key map, from attribute numbers to property keys and from property keys to their limit keys.
 */
#include "BasesTestDoubles.h"

#include "DSI/DSIStmtProperties.h"
#include "Support/AutoPtr.h"

using namespace Orlek;
using namespace Orlek::DSI;
using namespace Orlek::DSI::BasesTest;

namespace
{

class StatementFixture : public BasesFixture
{
protected:
    StatementFixture() : m_statement(&m_connection) {}

    // The statement is lent the value for the duration of the call; the AutoPtr keeps ownership
    // and frees it on return.
    bool Supported(DSIStmtPropertyKey in_key, std::uint64_t in_value)
    {
        Support::AutoPtr<Support::AttributeData> value(
            Support::AttributeData::MakeNewUIntNativeAttributeData(in_value));
        return m_statement.IsValueSupported(in_key, value.Get());
    }

    // The substitute offered, or -1 for none.
    std::int64_t Similar(DSIStmtPropertyKey in_key, std::uint64_t in_value)
    {
        Support::AutoPtr<Support::AttributeData> value(
            Support::AttributeData::MakeNewUIntNativeAttributeData(in_value));
        Support::AutoPtr<Support::AttributeData> similar(m_statement.GetNewSimilarValue(in_key, value.Get()));
        // The cast to signed leaves -1 free to mean "no substitute", so substitutes have to stay
        // below 2^63 to be told apart from it.
        return similar.IsNull() ? -1 : static_cast<std::int64_t>(similar->GetUIntNativeValue());
    }

    void Store(DSIStmtPropertyKey in_key, std::uint64_t in_value)
    {
        // Unlike in Supported, no AutoPtr holds the new value here: ownership goes to the
        // statement.
        m_statement.SetProperty(in_key, Support::AttributeData::MakeNewUIntNativeAttributeData(in_value));
    }

    TestStatement m_statement;
};

TEST_F(StatementFixture, Defaults)
{
    EXPECT_EQ(0u, m_statement.GetProperty(DSI_STMT_MAX_ROWS)->GetUIntNativeValue());
    EXPECT_EQ(1u, m_statement.GetProperty(DSI_STMT_RETRIEVE_DATA)->GetUIntNativeValue());
    EXPECT_EQ(1u, m_statement.GetProperty(DSI_STMT_ROWSET_SIZE)->GetUIntNativeValue());
    EXPECT_EQ(4294967295u, m_statement.GetProperty(DSI_STMT_MAX_LENGTH_UPPER_LIMIT)->GetUIntNativeValue());
    EXPECT_EQ(Support::ATTR_UINT16, m_statement.GetProperty(DSI_STMT_KEY_4)->GetType());
    DSIStmtPropertyKeyValueMap all;
    m_statement.ClonePropertyMap(all);
    // Counts the complete default set, so adding or removing a default property means changing
    // this number.
    EXPECT_EQ(15u, all.size());
    // The map holds clones that belong to the caller, so they are deleted here.
    for (auto& entry : all)
    {
        delete entry.second;
    }
}

TEST_F(StatementFixture, MaxLengthIsBoundedByItsUpperLimit)
{
    // The limit is inclusive: 4294967295 passes, 4294967296 is refused and gets the limit as its
    // substitute, and 10 is already in range, so nothing is offered for it.
    EXPECT_TRUE(Supported(DSI_STMT_MAX_LENGTH, 4294967295u));
    EXPECT_FALSE(Supported(DSI_STMT_MAX_LENGTH, 4294967296u));
    EXPECT_EQ(4294967295, Similar(DSI_STMT_MAX_LENGTH, 4294967296u));
    EXPECT_EQ(-1, Similar(DSI_STMT_MAX_LENGTH, 10));
}

TEST_F(StatementFixture, MaxRowsHasNoUpperLimit)
{
    EXPECT_TRUE(Supported(DSI_STMT_MAX_ROWS, 0xFFFFFFFFFFFFFFFFu));
    EXPECT_EQ(-1, Similar(DSI_STMT_MAX_ROWS, 0xFFFFFFFFFFFFFFFFu));
}

TEST_F(StatementFixture, EqualLimitsFixTheValue)
{
    Store(DSI_STMT_ROWSET_SIZE_UPPER_LIMIT, 10);
    Store(DSI_STMT_ROWSET_SIZE_LOWER_LIMIT, 10);
    // With both limits at 10 the range holds one value. 11 is refused without a substitute,
    // whereas a value outside an ordinary range is offered the nearest limit.
    EXPECT_TRUE(Supported(DSI_STMT_ROWSET_SIZE, 10));
    EXPECT_FALSE(Supported(DSI_STMT_ROWSET_SIZE, 9));
    EXPECT_FALSE(Supported(DSI_STMT_ROWSET_SIZE, 11));
    EXPECT_EQ(-1, Similar(DSI_STMT_ROWSET_SIZE, 11));
}

TEST_F(StatementFixture, LowerLimitOffersItself)
{
    Store(DSI_STMT_QUERY_TIMEOUT_LOWER_LIMIT, 5);
    EXPECT_FALSE(Supported(DSI_STMT_QUERY_TIMEOUT, 4));
    EXPECT_EQ(5, Similar(DSI_STMT_QUERY_TIMEOUT, 4));
    EXPECT_TRUE(Supported(DSI_STMT_QUERY_TIMEOUT, 500));
}

TEST_F(StatementFixture, FlagsTakeZeroOrOneWithoutSubstitute)
{
    EXPECT_TRUE(Supported(DSI_STMT_NOSCAN, 1));
    EXPECT_FALSE(Supported(DSI_STMT_NOSCAN, 2));
    EXPECT_EQ(-1, Similar(DSI_STMT_NOSCAN, 2));
    EXPECT_FALSE(Supported(DSI_STMT_RETRIEVE_DATA, 7));
}

TEST_F(StatementFixture, KeysWithoutLimitsAndCustomProperties)
{
    // This key has a stored value, as Defaults shows, but no limits, so asking about a value
    // throws instead of returning false.
    ExpectError([this] { Supported(DSI_STMT_KEY_4, 0); }, "DSIStmtPropLimitNotFound", "HY000", {"4"});
    ExpectError([this] { m_statement.GetProperty(static_cast<DSIStmtPropertyKey>(7)); },
                "DSIStmtPropNotFound", "HY000", {"7"});
    EXPECT_FALSE(m_statement.IsCustomProperty(1));
    // Reading an unknown custom property reports HY092, while setting one reports HY000.
    ExpectError([this] { m_statement.GetCustomProperty(9); }, "CustomPropNotFound", "HY092", {"9"});
    ExpectError([this] { m_statement.GetCustomPropertyType(9); }, "CustomPropNotFound", "HY092", {"9"});
    ExpectError([this]
                { m_statement.SetCustomProperty(9, Support::AttributeData::MakeNewUInt32AttributeData(1)); },
                "CustomPropNotFound", "HY000", {"9"});
}

TEST(StatementKeyMaps, AttributesAndLimits)
{
    const DSIStmtProperties& map = DSIStmtProperties::GetInstance();
    const struct
    {
        std::int32_t m_attribute;
        DSIStmtPropertyKey m_key;
    } attributes[] = {{3, DSI_STMT_MAX_LENGTH},
                      {1, DSI_STMT_MAX_ROWS},
                      {0, DSI_STMT_QUERY_TIMEOUT},
                      {11, DSI_STMT_RETRIEVE_DATA},
                      {2, DSI_STMT_NOSCAN}};
    for (const auto& attribute : attributes)
    {
        // Starts from a key that is not in the table above, so a lookup that returned true without
        // writing its result would be noticed.
        DSIStmtPropertyKey key = DSI_STMT_KEY_4;
        ASSERT_TRUE(map.MapStmtAttrKeyToDSIStmtPropKey(attribute.m_attribute, key));
        EXPECT_EQ(attribute.m_key, key);
    }
    DSIStmtPropertyKey key = DSI_STMT_KEY_4;
    EXPECT_FALSE(map.MapStmtAttrKeyToDSIStmtPropKey(5, key));
    // A failed lookup must leave the caller's key as it was.
    EXPECT_EQ(DSI_STMT_KEY_4, key);

    DSIStmtPropertyLimitKeys limits{DSI_STMT_KEY_4, DSI_STMT_KEY_4};
    ASSERT_TRUE(map.MapDSIStmtPropKeyToDSIStmtPropLimitations(DSI_STMT_ROWSET_SIZE, limits));
    EXPECT_EQ(DSI_STMT_ROWSET_SIZE_UPPER_LIMIT, limits.m_upperLimitKey);
    EXPECT_EQ(DSI_STMT_ROWSET_SIZE_LOWER_LIMIT, limits.m_lowerLimitKey);
    EXPECT_FALSE(map.MapDSIStmtPropKeyToDSIStmtPropLimitations(DSI_STMT_NOSCAN, limits));
}

}  // namespace

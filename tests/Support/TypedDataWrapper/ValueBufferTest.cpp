/*
 * Checks the value holders built from type metadata: how large their buffers are, whose memory
 * they use, and how C cells return from a pool. The fixture makes metadata from a type code, and
 * the data factory then makes a holder from a pointer to it; metadata is declared first so that it
 * outlives the holder. Variable-length holders either own their memory and can grow, or point at
 * the caller's memory and cannot. Pool cases depend on the order of Get and Release.
 */
#include "TypedTestSupport.h"

#include "Support/SqlCData.h"
#include "Support/SqlCTypeMetadataFactory.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlFixedLengthType.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/SqlVarLengthType.h"
#include "Support/SupportExceptions.h"

#include <cstring>
#include <memory>

using namespace Orlek::Support;
using namespace TypedTest;

namespace
{

class ValueBufferTest : public ::testing::Test
{
protected:
    std::unique_ptr<SqlTypeMetadata> Meta(int16_t in_sqlType,
                                          TDWBufferOwnership in_ownership = TDW_BUFFER_OWNED)
    {
        return std::unique_ptr<SqlTypeMetadata>(
            m_metadataFactory.CreateNewSqlTypeMetadata(in_sqlType, false, in_ownership));
    }

    SqlTypeMetadataFactory m_metadataFactory;
    SqlDataFactory m_dataFactory;
};

TEST_F(ValueBufferTest, OwnedBufferStartsSmallAndGrows)
{
    std::unique_ptr<SqlTypeMetadata> meta = Meta(12);
    meta->SetLengthOrIntervalPrecision(1000);
    std::unique_ptr<SqlData> data(m_dataFactory.CreateNewSqlData(meta.get()));
    // The capacity is read through the concrete class, so the cast also proves which class the
    // factory chose. ASSERT stops the test before a null pointer could be used.
    SqlVarLengthOwnedType* owned = dynamic_cast<SqlVarLengthOwnedType*>(data.get());
    ASSERT_NE(nullptr, owned);
    // The declared length of 1000 does not set the first allocation, which is 256; the length in
    // use starts at 0.
    EXPECT_EQ(256u, owned->GetCapacity());
    EXPECT_EQ(0u, owned->GetLength());

    owned->SetLength(300);
    // Growth rounds up to a power of two: 300 becomes 512.
    EXPECT_EQ(512u, owned->GetCapacity());
    EXPECT_EQ(300u, owned->GetLength());
    std::memcpy(owned->GetBuffer(), "kept", 4);

    owned->SetLength(200);
    // Shrinking changes only the length, so the memory and its contents stay.
    EXPECT_EQ(512u, owned->GetCapacity());
    EXPECT_EQ(200u, owned->GetLength());
    EXPECT_EQ(0, std::memcmp(owned->GetBuffer(), "kept", 4));

    owned->SetLength(70000);
    // A large request is taken exactly; rounding up to a power of two would have given 131072.
    EXPECT_EQ(70000u, owned->GetCapacity());

    std::unique_ptr<SqlTypeMetadata> wide = Meta(-8);
    SqlVarLengthOwnedType empty(wide.get());
    EXPECT_EQ(0u, empty.GetCapacity());
    // Even with no capacity the buffer pointer is not null.
    EXPECT_NE(nullptr, empty.GetBuffer());
    empty.SetLength(5);
    EXPECT_EQ(8u, empty.GetCapacity());

    const InvalidOperationException e =
        Catch<InvalidOperationException>([owned]() { owned->AttachBuffer(nullptr, 1); });
    EXPECT_EQ("AttachBuffer", Params(e).at(0));
}

TEST_F(ValueBufferTest, AttachedBufferPointsIntoCallerMemory)
{
    std::unique_ptr<SqlTypeMetadata> meta = Meta(-3, TDW_BUFFER_ATTACHED);
    std::unique_ptr<SqlData> data(m_dataFactory.CreateNewSqlData(meta.get()));
    uint8_t bytes[10] = {};
    // The holder keeps the caller's address and copies nothing, so the array must stay alive while
    // the holder is read.
    data->AttachBuffer(bytes, 10);
    EXPECT_EQ(bytes, data->GetBuffer());
    EXPECT_EQ(10u, data->GetLength());
    const InvalidOperationException e = Catch<InvalidOperationException>([&data]() { data->SetLength(3); });
    EXPECT_EQ("SetLength", Params(e).at(0));
}

TEST_F(ValueBufferTest, FixedLengthValues)
{
    struct Case
    {
        int16_t sqlType;
        uint32_t length;
    };
    // These are in-memory sizes, not the octet lengths of the metadata: code 92 takes 12 bytes
    // here but reports 6 octets there.
    for (const Case& c : {Case{-7, 1}, Case{6, 8}, Case{2, 68}, Case{91, 6}, Case{92, 12}, Case{93, 16},
                          Case{-11, 20}, Case{101, 8}, Case{110, 24}, Case{112, 20}})
    {
        std::unique_ptr<SqlTypeMetadata> meta = Meta(c.sqlType);
        std::unique_ptr<SqlData> data(m_dataFactory.CreateNewSqlData(meta.get()));
        EXPECT_EQ(c.length, data->GetLength()) << c.sqlType;
        // A fixed-length holder ignores a new length silently, while attaching memory throws.
        data->SetLength(1000);
        EXPECT_EQ(c.length, data->GetLength()) << c.sqlType;
        EXPECT_THROW(data->AttachBuffer(nullptr, 0), InvalidOperationException);
    }
    std::unique_ptr<SqlTypeMetadata> bit = Meta(-7);
    std::unique_ptr<SqlData> bitData(m_dataFactory.CreateNewSqlData(bit.get()));
    EXPECT_NE(nullptr, dynamic_cast<SqlFixedLengthType<uint8_t>*>(bitData.get()));

    std::unique_ptr<SqlTypeMetadata> timestamp = Meta(93);
    std::unique_ptr<SqlData> timestampData(m_dataFactory.CreateNewSqlData(timestamp.get()));
    const TDWTimestamp* value = static_cast<const TDWTimestamp*>(timestampData->GetBuffer());
    // A new timestamp starts at a real date and not at zero bytes.
    EXPECT_EQ(1900, value->Year);
    EXPECT_EQ(1, value->Day);
}

TEST_F(ValueBufferTest, NoTypeIsRefused)
{
    // Metadata for code 0 can be built, so the refusal comes from the data factory, and its
    // message carries 79 instead of the SQL code.
    std::unique_ptr<SqlTypeMetadata> meta = Meta(0);
    const SupportException e = Catch<SupportException>([&]() { m_dataFactory.CreateNewSqlData(meta.get()); });
    EXPECT_EQ("SQLTDWTypeNotSupported", Narrow(e.GetMessageKeyOrText()));
    EXPECT_EQ((std::vector<std::string>{"79"}), Params(e));
}

TEST(SqlCDataPoolTest, ReleasedCellIsReused)
{
    SqlCTypeMetadataFactory factory;
    SqlCDataPool pool(&factory);

    AutoPtr<SqlCData> first = pool.Get(1);
    // Release empties the holder, so the raw pointer is kept to recognise the cell later.
    SqlCData* const cell = first.Get();
    uint8_t buffer[4] = {};
    cell->SetBuffer(buffer);
    cell->SetNull(true);
    cell->SetOffset(3);
    cell->SetDataLength(7);
    cell->GetMetadata()->SetPrecisionOverridden();
    SqlCTypeMetadata* const charMetadata = cell->GetMetadata();
    pool.Release(first);
    EXPECT_TRUE(first.IsNull());

    // The same C type keeps its metadata object and resets it.
    AutoPtr<SqlCData> again = pool.Get(1);
    EXPECT_EQ(cell, again.Get());
    EXPECT_EQ(charMetadata, again->GetMetadata());
    // Reuse clears the buffer, the null flag and the offset, but the override mark and the data
    // length of 7 carry over until they are set again.
    EXPECT_FALSE(again->GetMetadata()->IsPrecisionDefault());
    EXPECT_EQ(nullptr, again->GetBuffer());
    EXPECT_FALSE(again->IsNull());
    EXPECT_EQ(0, again->GetOffset());
    EXPECT_EQ(7, again->GetDataLength());
    EXPECT_TRUE(again->HasBuffer());
    pool.Release(again);

    // Another C type gets new metadata in the same cell.
    AutoPtr<SqlCData> other = pool.Get(-16);
    EXPECT_EQ(cell, other.Get());
    EXPECT_EQ(TDW_C_SLONG, other->GetMetadata()->GetTDWType());
    EXPECT_TRUE(other->GetMetadata()->IsPrecisionDefault());

    // An empty pool builds a new cell.
    AutoPtr<SqlCData> fresh = pool.Get(8);
    // The pool's only cell is still held by other, which forces a new one. Releasing other before
    // this Get would break the check.
    EXPECT_NE(cell, fresh.Get());
    pool.Release(other);
    pool.Release(fresh);
}

}  // namespace

namespace
{

TEST(SqlCDataPoolDeathTest, ReleasingAnEmptyHolderIsABrokenInvariant)
{
    SqlCTypeMetadataFactory factory;
    SqlCDataPool pool(&factory);
    AutoPtr<SqlCData> empty;
    // googletest runs the statement in a child process, so the abort does not end the test
    // program, and matches the text against the child's error output.
    EXPECT_DEATH(pool.Release(empty), "Assertion Failed");
}

}  // namespace

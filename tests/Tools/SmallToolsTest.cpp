#include "Support/Buf.h"
#include "Support/MurmurHashUtility.h"
#include "Support/OrlekSprintf.h"
#include "Support/StepUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Orlek::Support::MurmurHashUtility;

TEST(OrlekSprintfTest, ReportsWhetherTheTextFit)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(-1, orlek_sprintf(buffer, 0, "%s", "abc"));
    EXPECT_EQ('x', buffer[0]);
    EXPECT_EQ(-1, orlek_sprintf(buffer, 1, "%s", "abc"));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ(0, orlek_sprintf(buffer, 1, "%s", ""));
    EXPECT_EQ(7, orlek_sprintf(buffer, 8, "%d", 1234567));
    EXPECT_STREQ("1234567", buffer);
    EXPECT_EQ(-1, orlek_sprintf(buffer, 8, "%d", 12345678));
    EXPECT_STREQ("1234567", buffer);
}

TEST(MurmurHashTest, PublishedValues)
{
    const char fox[] = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(0xe34bbc7bbc071b6cULL, MurmurHashUtility::Hash(fox, 43, 0));
    EXPECT_EQ(0x629942693e10f867ULL, MurmurHashUtility::Hash("hell", 4, 0));
    EXPECT_EQ(0ULL, MurmurHashUtility::Hash("", 0, 0));
    EXPECT_EQ(77ULL, MurmurHashUtility::Hash(nullptr, 10, 77));
    EXPECT_NE(MurmurHashUtility::Hash("", 0, 1), 1ULL);
}

TEST(MurmurHashTest, IndependentOfAlignment)
{
    const std::string data = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::vector<char> storage(data.size() + 16);
    const std::uint64_t expected =
        MurmurHashUtility::Hash(data.data(), static_cast<std::uint32_t>(data.size()), 9);
    for (size_t offset = 1; offset < 8; ++offset)
    {
        std::memcpy(storage.data() + offset, data.data(), data.size());
        EXPECT_EQ(expected, MurmurHashUtility::Hash(storage.data() + offset,
                                                    static_cast<std::uint32_t>(data.size()), 9));
    }
    // Every tail length takes part in the hash.
    std::vector<std::uint64_t> seen;
    for (std::uint32_t length = 0; length <= 33; ++length)
    {
        const std::uint64_t hash = MurmurHashUtility::Hash(data.data(), length, 0);
        for (std::uint64_t other : seen)
        {
            EXPECT_NE(other, hash) << length;
        }
        seen.push_back(hash);
    }
}

TEST(BufTest, GrowsFormatsAndPacks)
{
    char area[16];
    BUF buf;
    buf_init_borrowed(&buf, area, sizeof(area));
    buf_printf(&buf, "%s-%d", "abc", 42);
    EXPECT_NE(area, buf.data);
    EXPECT_EQ(0, buf.flags & BUF_NOT_OWNED);
    EXPECT_EQ(std::string("abc-42"), std::string(buf.data + buf.start, buf_len(&buf)));
    EXPECT_EQ(0u, buf.capacity & (buf.capacity - 1)) << "power of two";

    const std::string longText(5000, 'y');
    buf_printf(&buf, "%s", longText.c_str());
    EXPECT_EQ(6u + 5000u, buf_len(&buf));
    buf.start = 4;
    buf_pack(&buf);
    EXPECT_EQ(0u, buf.start);
    EXPECT_EQ(std::string("42y"), std::string(buf.data, 3));
    buf_release(&buf);
    EXPECT_EQ(nullptr, buf.data);

    char small[4];
    BUF mapped;
    buf_init_borrowed(&mapped, small, sizeof(small));
    mapped.flags |= BUF_MAPPED;
    EXPECT_DEATH(_buf_fit(&mapped, 100), "_buf_fit:[0-9]+: failed: !buf_mapped\\(my\\)");
    char target[2];
    EXPECT_DEATH(bytecopy(target, sizeof(target), "abc", 3), "bytecopy:[0-9]+: failed: srclen <= dstsize");
}

// A host that exports no step key: step points cost one test and send nothing.
TEST(StepHookTest, WithoutTheHostsKeyStepsDoNothing)
{
    Orlek::Support::StepUtilities::GetStepKey();
    EXPECT_EQ(nullptr, Orlek::Support::StepUtilities::s_stepKey.load());
    Orlek::Support::StepUtilities::SendStepMessage("GetConnectionLock_SQLPrepare");
}

// The multipart strategies on an output parameter's value: copies at every code-unit size, totals and NULLs.
#include "CursorTestSupport.h"

#include "DSI/DSITypeUtilities.h"
#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/OutputDataCopyStrategy.h"
#include "ODBC/DataProcessing/OutputDataMultipartConverter.h"
#include "ODBC/DataProcessing/OutputDataWStreamStrategy.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/EncodingInfo.h"
#include "Support/Platform.h"
#include "Support/SqlCData.h"
#include "Support/SqlData.h"
#include "Support/SqlDataFactory.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/WideStreamConverterFactory.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <vector>

namespace
{

using Orlek::ODBC::OutputDataMultipartConverter;
using Orlek::Support::AutoPtr;

// Drives the multipart output strategies directly on an output parameter's value, without
// SQLGetData in between. MakeValue builds the value, its converter and a target, and must come
// first; CopyInto then points the target at a buffer and starts a copy strategy on it. Each
// Convert call writes the next part and returns true while more is to come. These objects are
// fixture members that refer to one another through plain pointers, so the order in which they are
// replaced and released matters.
class OutputStrategyTest : public OdbcTest::StatementTest
{
protected:
    Orlek::DSI::IConnection& Dsi() { return Conn().GetDSIConnection(); }

    // An output parameter's value of the SQL type: the bytes, or NULL.
    void MakeValue(SQLSMALLINT in_sqlType, const std::string* in_bytes)
    {
        m_metadata.Attach(Dsi().GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType));
        m_value.Attach(Dsi().GetSqlDataFactory()->CreateNewSqlData(m_metadata.Get()));
        if (nullptr == in_bytes)
        {
            // Only a null pointer makes a NULL. An empty string takes the other branch and gives a
            // value of length zero.
            m_value->SetNull(true);
        }
        else
        {
            Orlek::DSI::DSITypeUtilities::OutputVarBinaryData(in_bytes->data(), in_bytes->size(), m_value.Get(), 0,
                                                              -1);
        }
        // The converter is built on this one value, so every new value gets a new converter.
        m_converter = OutputDataMultipartConverter::MakeNewOutputParameterMultipartConverter(Dsi(), &Stmt().GetDiagManager(),
                                                                                             1, m_value.Get());
        // The type is only a start: the tests set the C type they need before converting.
        m_target = Dsi().GetSqlCDataPool()->Get(SQL_C_CHAR);
    }

    // A copy strategy for the C type into a buffer of in_length bytes.
    Orlek::ODBC::OutputDataMultipartStrategy& CopyInto(std::int16_t in_cType, void* in_buffer, std::int64_t in_length,
                                                       bool in_total)
    {
        // The type, buffer and length are set before the strategy is given the target.
        m_target->SetSqlCType(in_cType);
        m_target->SetBuffer(static_cast<std::uint8_t*>(in_buffer));
        m_target->GetMetadata()->SetOctetLength(in_length);
        // With in_total a part reports the bytes left, counted before it is taken; without it a
        // truncated part reports SQL_NO_TOTAL.
        m_strategy = Orlek::ODBC::CreateNewOutputDataCopyStrategy(m_converter.Get(), m_converter->GetSource(), in_cType,
                                                                   in_total);
        m_strategy->SetTarget(m_target.Get());
        // Both the converter and the strategy are told that a value starts before the first
        // Convert.
        m_converter->StartNewValue();
        m_strategy->StartNewValue();
        // The fixture keeps ownership, so the reference is good only until the next CopyInto or
        // TearDown.
        return *m_strategy;
    }

    void TearDown() override
    {
        // The strategy goes first, because it was given plain pointers to the converter and the
        // target.
        m_strategy.Attach(nullptr);
        m_converter.Attach(nullptr);
        // The target is still null if the test never called MakeValue.
        if (!m_target.IsNull())
        {
            // The target came from the connection's pool, so it goes back there instead of being
            // deleted.
            Dsi().GetSqlCDataPool()->Release(m_target);
        }
        m_value.Attach(nullptr);
        m_metadata.Attach(nullptr);
        // Last, because the pool above is reached through the connection of the base fixture.
        StatementTest::TearDown();
    }

    AutoPtr<Orlek::Support::SqlTypeMetadata> m_metadata;
    AutoPtr<Orlek::Support::SqlData> m_value;
    AutoPtr<OutputDataMultipartConverter> m_converter;
    AutoPtr<Orlek::Support::SqlCData> m_target;
    AutoPtr<Orlek::ODBC::OutputDataMultipartStrategy> m_strategy;
};

TEST_F(OutputStrategyTest, TenBytesInFourByteParts)
{
    const std::string text = "0123456789";
    MakeValue(SQL_VARCHAR, &text);
    char buffer[4];
    std::int64_t length = 0;
    struct Part
    {
        const char* m_text;
        bool m_more;
        std::int64_t m_total;
    };
    // Each total is what was left before the part was taken: 10, then 7, 4 and 1 as three
    // characters go each time. The last part leaves nothing, so its flag is false.
    const Part parts[] = {{"012", true, 10}, {"345", true, 7}, {"678", true, 4}, {"9", false, 1}};
    Orlek::ODBC::OutputDataMultipartStrategy& strategy = CopyInto(SQL_C_CHAR, buffer, 4, true);
    for (const Part& part : parts)
    {
        // One variable serves as both length and indicator.
        EXPECT_EQ(part.m_more, strategy.Convert(&length, &length)) << part.m_text;
        EXPECT_STREQ(part.m_text, buffer);
        EXPECT_EQ(part.m_total, length) << part.m_text;
    }
}

TEST_F(OutputStrategyTest, AOneByteBufferHoldsOnlyTheTerminator)
{
    const std::string text = "0123456789";
    MakeValue(SQL_VARCHAR, &text);
    // Filled with another character, so that the terminator is seen to be written.
    char buffer[1] = {'x'};
    std::int64_t length = 0;
    // No character fits beside the terminator, so all ten are still to come and the call reports
    // more.
    EXPECT_TRUE(CopyInto(SQL_C_CHAR, buffer, 1, false).Convert(&length, &length));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ(SQL_NO_TOTAL, length);
    const std::string empty;
    MakeValue(SQL_VARCHAR, &empty);
    buffer[0] = 'x';
    // The empty text is complete with its terminator alone, so the same buffer is now large enough
    // and the length is 0.
    EXPECT_FALSE(CopyInto(SQL_C_CHAR, buffer, 1, false).Convert(&length, &length));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ(0, length);
}

TEST_F(OutputStrategyTest, WideCopiesKeepWholeCodeUnitsAndTheirTerminator)
{
    const int unit = Orlek::Support::EncodingInfo::GetNumBytesInCodeUnit(
        Orlek::Support::orlek_wstring::s_driverManagerEncoding);
    // Five code units whatever their size, more than the buffer can take.
    const std::string text(5 * unit, 'a');
    MakeValue(SQL_WVARCHAR, &text);
    unsigned char buffer[8];
    std::memset(buffer, 0xEE, sizeof(buffer));
    std::int64_t length = 0;
    // Seven bytes are no whole number of units. With two-byte units six are used, two units of
    // text and the terminator; with four-byte units only four are, all for the terminator.
    Orlek::ODBC::OutputDataMultipartStrategy& strategy = CopyInto(SQL_C_WCHAR, buffer, 7, false);
    EXPECT_TRUE(strategy.Convert(&length, &length));
    if (2 == unit)
    {
        EXPECT_EQ(0, std::memcmp("aaaa\0\0", buffer, 6));
    }
    else
    {
        EXPECT_EQ(0, std::memcmp("\0\0\0\0", buffer, 4)) << "only the terminator fits";
    }
    // Index 6 lies beyond the whole units for either size.
    EXPECT_EQ(0xEE, buffer[6]) << "the odd byte stays untouched";
    EXPECT_EQ(SQL_NO_TOTAL, length);
}

// Read in parts, a character that does not fit beside the terminator is split
// at its code units, so that every part moves on; either stream converter.
TEST_F(OutputStrategyTest, TranscodedPartsSplitACharacterThatDoesNotFitBesideTheTerminator)
{
    using Orlek::Support::EncodingType;
    struct Case
    {
        const char* name;
        bool useSiconv;
        EncodingType target;
        // The bytes of the one code unit expected in each part, without the terminator.
        std::vector<std::string> parts;
    };
    // The lengths are given because the strings contain zero bytes, where a plain literal would be
    // cut short. The middle character takes two UTF-16 units and so two parts, but a single UTF-32
    // unit, hence four parts against three.
    const std::vector<std::string> utf16 = {{"a\0", 2}, {"\x3D\xD8", 2}, {"\x00\xDE", 2}, {"b\0", 2}};
    const std::vector<std::string> utf32 = {{"a\0\0\0", 4}, {"\x00\xF6\x01\x00", 4}, {"b\0\0\0", 4}};
    const Case cases[] = {
        {"UTF-16, optimised converter", true, Orlek::Support::ENC_UTF16_LE, utf16},
        {"UTF-16, ICU converter", false, Orlek::Support::ENC_UTF16_LE, utf16},
        {"UTF-32, no pair to split", false, Orlek::Support::ENC_UTF32_LE, utf32},
    };
    Orlek::Support::WideStreamConverterFactory* factory = dynamic_cast<Orlek::Support::WideStreamConverterFactory*>(
        Orlek::Support::Platform::s_platform->GetWStreamConverterFactory());
    ASSERT_NE(nullptr, factory);
    // The factory belongs to the platform and outlives this test, so its setting is kept here and
    // put back at the end.
    const bool usedSiconv = factory->GetUseSiconv();
    // The literal is split so that the b is not read as one more hex digit of the escape before
    // it.
    const std::string text = "a\xF0\x9F\x98\x80"
                             "b";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Chosen before the converter and the strategy are built for this case.
        factory->SetUseSiconv(c.useSiconv);
        MakeValue(SQL_VARCHAR, &text);
        // The expected parts hold only if the source bytes are read as UTF-8.
        ASSERT_EQ(Orlek::Support::ENC_UTF8, m_metadata->GetEncoding());
        const std::int64_t unit = Orlek::Support::EncodingInfo::GetNumBytesInCodeUnit(c.target);
        // One code unit and the terminator.
        unsigned char buffer[8];
        m_target->SetSqlCType(SQL_C_WCHAR);
        m_target->SetBuffer(buffer);
        // Four bytes for UTF-16 and eight for UTF-32, which is all of the buffer.
        m_target->GetMetadata()->SetOctetLength(2 * unit);
        // Built here and not through CopyInto, so that the case can choose the target encoding.
        Orlek::ODBC::OutputDataWStreamStrategy strategy(m_converter.Get(), m_converter->GetSource(), SQL_C_WCHAR,
                                                        c.target, false);
        strategy.SetTarget(m_target.Get());
        m_converter->StartNewValue();
        strategy.StartNewValue();
        for (std::size_t i = 0; i < c.parts.size(); ++i)
        {
            // Refilled for each part, so that the zeros found after the unit must come from this
            // call.
            std::memset(buffer, 0xEE, sizeof(buffer));
            std::int64_t length = 0;
            const bool isLast = (c.parts.size() == i + 1);
            EXPECT_EQ(!isLast, strategy.Convert(&length, &length)) << "part " << i;
            // Only the last part knows its length, one unit in bytes; the total was not asked for.
            EXPECT_EQ(isLast ? unit : SQL_NO_TOTAL, length) << "part " << i;
            EXPECT_EQ(c.parts[i], std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(unit)))
                << "part " << i;
            EXPECT_EQ(std::string(static_cast<std::size_t>(unit), '\0'),
                      std::string(reinterpret_cast<char*>(buffer) + unit, static_cast<std::size_t>(unit)))
                << "terminator of part " << i;
        }
    }
    factory->SetUseSiconv(usedSiconv);
}

TEST_F(OutputStrategyTest, NullSetsTheIndicatorAndWritesNothing)
{
    MakeValue(SQL_VARCHAR, nullptr);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    std::int64_t indicator = 0;
    EXPECT_FALSE(CopyInto(SQL_C_CHAR, buffer, 4, false).Convert(&indicator, &indicator));
    EXPECT_EQ(SQL_NULL_DATA, indicator);
    EXPECT_EQ('x', buffer[0]);
    // A fresh value and converter, since the first one has already been converted.
    MakeValue(SQL_VARCHAR, nullptr);
    // With no indicator the NULL cannot be reported, so Convert throws instead of returning.
    EXPECT_THROW(CopyInto(SQL_C_CHAR, buffer, 4, false).Convert(nullptr, nullptr),
                 Orlek::ODBC::DataWarningOrError);
}

TEST_F(OutputStrategyTest, AnOutputParameterIsHandedOverOnce)
{
    const std::string text = "abc";
    MakeValue(SQL_VARCHAR, &text);
    // The first call takes the value, and a second one for the same offset throws. To read it
    // again a test has to call MakeValue again.
    m_converter->GetSource()->GetData(0, -1);
    EXPECT_THROW(m_converter->GetSource()->GetData(0, -1), Orlek::ODBC::ODBCInternalException);
}

}  // namespace

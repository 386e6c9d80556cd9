// Decryption of encrypted passwords made the way users make them.
#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupportTestSupport.h"
#include "fakes/DriverSupport/TestCipher.h"

#include <gtest/gtest.h>

using namespace Orlek::DriverSupport;
using namespace DriverSupportTest;
using Orlek::Fake::EncryptedPasswordHex;

namespace
{

// The two null pointers select the default key data and salt. The last argument decides whether
// the "_" prefix is demanded.
const DSEncryptionProperties NO_PREFIX("", "_", "_", nullptr, nullptr, 1, false);
const DSEncryptionProperties PREFIX_REQUIRED("", "_", "_", nullptr, nullptr, 1, true);

std::string Decrypt(const std::string& in_hex, const DSEncryptionProperties& in_properties = NO_PREFIX)
{
    // A marker instead of an empty string: an empty password must visibly overwrite it, and a
    // failed call must leave it alone.
    std::string clear = "untouched";
    DSEncryptionUtils::DecryptFromHex(in_hex, clear, in_properties);
    return clear;
}

}  // namespace

TEST(PasswordDecryptionTest, DecryptsWhatTheDefaultKeyDataEncrypted)
{
    struct Case
    {
        const char* name;
        std::string hex;
        const DSEncryptionProperties* properties;
        std::string expected;
    };
    // Sixteen characters fill a cipher block exactly, so the padding adds a whole further block.
    // In the last row the missing prefix means plain hex without encryption: 48 is "H" and 69 is
    // "i".
    const Case cases[] = {
        {"lower-case hex", EncryptedPasswordHex("s3cret&pass"), &NO_PREFIX, "s3cret&pass"},
        {"upper-case hex", EncryptedPasswordHex("s3cret&pass", true), &NO_PREFIX, "s3cret&pass"},
        {"a whole padding block", EncryptedPasswordHex("sixteen-chars-pw"), &NO_PREFIX, "sixteen-chars-pw"},
        {"an empty password", EncryptedPasswordHex(""), &NO_PREFIX, ""},
        {"an empty value", "", &NO_PREFIX, ""},
        {"prefix demanded and given", "_" + EncryptedPasswordHex("pw"), &PREFIX_REQUIRED, "pw"},
        {"prefix given in other case", "_" + EncryptedPasswordHex("pw", true), &PREFIX_REQUIRED, "pw"},
        {"prefix demanded, absent: hex of the clear text", "4869", &PREFIX_REQUIRED, "Hi"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Decrypt(c.hex, *c.properties));
    }
    // Even an empty password becomes one padding block of 16 bytes, which makes 32 hex digits.
    EXPECT_EQ(32u, EncryptedPasswordHex("").size());
}

TEST(PasswordDecryptionTest, AnUnderscoreIsNotAPrefixWhenNoneIsDemanded)
{
    const std::string hex = EncryptedPasswordHex("pw");
    // "pw" encrypts to one block, 32 digits. The underscore makes 33, an odd length; replacing the
    // first digit keeps 32, so the check of the characters is reached instead.
    ExpectError([&] { Decrypt("_" + hex); }, "DSIHexToBinaryConversionOddLengthError", "HY000", 2, {});
    ExpectError([&] { Decrypt("_" + hex.substr(1)); }, "DSIHexToBinaryConversionInvalidCharacterError", "HY000", 2,
                {"_"});
}

TEST(PasswordDecryptionTest, OtherKeyDataFailsInTheFinalStepAndLeavesTheOutput)
{
    // A wrong key shows up as bad padding in the final step, which random bytes would pass about
    // once in 256 times. The fixed inputs make the result repeatable; other values could decrypt
    // to garbage without an error.
    const std::string hex = Orlek::Fake::ToHex(
        Orlek::Fake::EncryptForTest("password", std::string(32, 'q'), Orlek::Fake::TEST_SALT));
    std::string clear = "untouched";
    try
    {
        DSEncryptionUtils::DecryptFromHex(hex, clear, NO_PREFIX);
        ADD_FAILURE() << "no exception";
    }
    catch (const Orlek::Support::ErrorException& e)
    {
        EXPECT_EQ("DSOpenSSLError", Utf8(e.GetMessageKeyOrText()));
        EXPECT_EQ(110, e.GetComponentId());
        ASSERT_EQ(2u, e.GetMessageParams().size());
        EXPECT_EQ("EVP_DecryptFinal_ex(de.Get(), &decryptedText[0] + len, &f_len)", Utf8(e.GetMessageParams()[0]));
        EXPECT_NE(std::string::npos, Utf8(e.GetMessageParams()[1]).find("bad decrypt"))
            << Utf8(e.GetMessageParams()[1]);
    }
    EXPECT_EQ("untouched", clear);
}

TEST(PasswordDecryptionTest, OwnKeyDataAndSaltAreUsedWhenGiven)
{
    const std::string keyData(32, 'k');
    const unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::string hex = Orlek::Fake::ToHex(Orlek::Fake::EncryptForTest("mine", keyData, salt));
    const DSEncryptionProperties own("", "_", "_", reinterpret_cast<const unsigned char*>(keyData.data()), salt, 1,
                                     false);
    EXPECT_EQ("mine", Decrypt(hex, own));
    // The same text fails with the default key data, so the success above really came from the
    // given key.
    EXPECT_THROW(Decrypt(hex), Orlek::Support::ErrorException);
}

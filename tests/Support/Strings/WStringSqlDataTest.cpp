#include "Support/SingletonWrapperT.h"
#include "Support/SqlDataTypeUtilities.h"
#include "Support/SqlTypeMetadata.h"
#include "Support/SqlTypeMetadataFactory.h"
#include "Support/SqlVarLengthType.h"
#include "Support/orlek_wstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Orlek::Support;

TEST(WStringSqlDataTest, CharacterValues)
{
    // The metadata factory asks the process-wide type utilities.
    SingletonWrapperT<SqlDataTypeUtilities>::SetInstance(new SqlDataTypeUtilities());
    for (std::int16_t sqlType : {std::int16_t(12), std::int16_t(-9)})  // SQL_VARCHAR, SQL_WVARCHAR
    {
        SqlTypeMetadataFactory factory;
        std::unique_ptr<SqlTypeMetadata> metadata(factory.CreateNewSqlTypeMetadata(sqlType));
        ASSERT_TRUE(metadata->IsAnyCharacterType());
        SqlVarLengthOwnedType value(metadata.get());

        const orlek_wstring text("gr\xC3\xBC\xC3\x9F", ORLEK_NTS, ENC_UTF8);
        const std::string bytes = text.GetAsEncodedBytes(metadata->GetEncoding());
        value.SetLength(static_cast<std::uint32_t>(bytes.size()));
        std::memcpy(value.GetBuffer(), bytes.data(), bytes.size());
        value.SetNull(false);
        EXPECT_TRUE(orlek_wstring(value) == text) << sqlType;

        value.SetNull(true);
        EXPECT_TRUE(orlek_wstring(value).IsNull()) << sqlType;
    }
    SingletonWrapperT<SqlDataTypeUtilities>::Destroy();
}

// The catalog list's source: one row per name, a forward walk that stays at its end, and a rewind on close.
#include "DSI/DSITypes.h"
#include "DriverSupport/Core/DSCatalogOnlyMetadataSource.h"

#include <gtest/gtest.h>

using Orlek::DriverSupport::DSCatalogOnlyMetadataSource;
using Orlek::Support::orlek_wstring;

namespace
{
int CountRows(DSCatalogOnlyMetadataSource& io_source)
{
    int rows = 0;
    while (io_source.Move(Orlek::DSI::DSI_DIR_NEXT, 0))
    {
        ++rows;
    }
    return rows;
}
}  // namespace

TEST(CatalogOnlyMetadataSource, AnEmptyListHasNoRows)
{
    DSCatalogOnlyMetadataSource source({}, {});
    EXPECT_FALSE(source.Move(Orlek::DSI::DSI_DIR_NEXT, 0));
}

TEST(CatalogOnlyMetadataSource, TheWalkStaysAtItsEndUntilTheCursorIsClosed)
{
    DSCatalogOnlyMetadataSource source({}, {orlek_wstring("AwsDataCatalog"), orlek_wstring("OtherCatalog")});
    EXPECT_EQ(2, CountRows(source));
    EXPECT_FALSE(source.Move(Orlek::DSI::DSI_DIR_NEXT, 0));
    EXPECT_FALSE(source.Move(Orlek::DSI::DSI_DIR_NEXT, 0));
    source.CloseCursor();
    EXPECT_EQ(2, CountRows(source));
}

TEST(CatalogOnlyMetadataSource, OnlyTheCatalogColumnIsServed)
{
    DSCatalogOnlyMetadataSource source({}, {orlek_wstring("AwsDataCatalog")});
    ASSERT_TRUE(source.Move(Orlek::DSI::DSI_DIR_PRIOR, 0)) << "every move is the next";
    // The other columns of the catalog list are derived; the source leaves the value alone.
    EXPECT_FALSE(source.GetMetadata(Orlek::DSI::DSI_TAG_TABLE_SCHEM, nullptr, 0, -1));
    EXPECT_FALSE(source.GetMetadata(Orlek::DSI::DSI_TAG_REMARKS, nullptr, 0, -1));
}

// Hostile TIFF, PCX and metafile files are refused before they cost memory or time beyond what
// their bytes can hold; sound pages of the same formats at 300 dpi still load.
#include "HostileImages.h"
#include "ImagingTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(HostileFiles, RefusedUpFrontWhileSoundPagesLoad)
{
    for (const hostile::Fixture& fixture : hostile::Fixtures(testenv::Root())) {
        SCOPED_TRACE(fixture.name);
        ASSERT_FALSE(fixture.bytes.isEmpty());
        EXPECT_EQ(hostile::Load(fixture), fixture.expected);
        if (fixture.expected == IMG_SUCCESS && fixture.format == hostile::Format::Image) {
            LBitmapBase page;
            ASSERT_EQ(page.LoadMemory(fixture.bytes), IMG_SUCCESS);
            EXPECT_EQ(page.GetWidth(), 2480);
            EXPECT_EQ(page.GetHeight(), 3508);
            EXPECT_EQ(page.GetXResolution(), 300);
        }
    }
}

} // namespace

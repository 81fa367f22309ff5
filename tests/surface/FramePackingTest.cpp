// HDMI frame packing full screen on a 1920 x 2205 Xvfb screen, read back from the server.
#include <gtest/gtest.h>

#include <vector>

#include "engine/stereo/FramePresentation.h"
#include "tests/support/TestWindow.h"
#include "tests/support/XvfbServer.h"

namespace orvo::stereo {
namespace {

constexpr uint32_t kFirst = 0xE02010, kSecond = 0x1040D0, kGrey = 0x808080;

TEST(FramePackingTest, FullScreenShowsTheFirstViewTheBlankRowsAndTheSecondViewFromRow1125) {
    test::XvfbServer::SetScreenSize(1920, 2205);
    ORVO_REQUIRE_DISPLAY();
    // A stacked pair of 960 x 540 views, each stretched to 1920 x 1080.
    std::vector<uint32_t> frame = test::MakePicture(960, 1080, [](int, int y) { return y < 540 ? kFirst : kSecond; });
    test::TestWindow window(0, 0, 1920, 2205, kGrey);
    FrameDescriptor d;
    d.window = window.Handle();
    d.topDown = 1;
    d.stereoMode = STEREO_TOP_BOTTOM;
    d.viewMode = VIEW_FRAME_PACKED;
    d.sourceWidth = d.width = 960;
    d.sourceHeight = 1080;
    d.height = 540;
    ASSERT_EQ(SetupSurfaces(d), 1);
    PictureStore store;
    PixelRows rows(reinterpret_cast<uint8_t*>(frame.data()), 960);
    ASSERT_EQ(PresentRows(d, rows, store), 1);
    const std::vector<uint32_t> shown = window.Pixels();
    ASSERT_EQ(shown.size(), size_t(1920) * 2205);
    for (int y = 0; y < 2205; ++y) {
        const uint32_t expected = y < 1080 ? kFirst : y < 1125 ? 0 : kSecond;
        for (int x : {0, 960, 1919})
            ASSERT_TRUE(test::NearColour(shown[size_t(y) * 1920 + x], expected)) << "row " << y << " column " << x;
    }
}

}  // namespace
}  // namespace orvo::stereo

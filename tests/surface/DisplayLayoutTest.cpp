// The display layouts in real windows under Xvfb, read back from the server: each screen row,
// column or cell shows its eye's view wherever the window sits and whatever its size, the
// eyes change places when swapped, and a stacked pair is frame-packed on an HDMI-sized screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/stereo/FramePresentation.h"
#include "tests/support/TestWindow.h"
#include "tests/support/XvfbServer.h"

namespace orvo::stereo {
namespace {

using test::MakePicture;
using test::NearColour;
using test::TestWindow;

constexpr uint32_t kFirst = 0xE02010, kSecond = 0x1040D0, kGrey = 0x808080;

// A side-by-side pair of two flat views, each viewWidth x height.
std::vector<uint32_t> FlatPair(int viewWidth, int height) {
    return MakePicture(2 * viewWidth, height, [&](int x, int) { return x < viewWidth ? kFirst : kSecond; });
}

void Describe(FrameDescriptor& d, HWND window, int32_t stereo, uint32_t view, int w, int h) {
    d.window = window;
    d.topDown = 1;
    DescribeModes(d, stereo, view, w, h);
}

// Which view each pixel of the window shows, for its place on the screen.
::testing::AssertionResult ShowsEachEyeOnItsPixels(const TestWindow& window, uint32_t view, bool swapped) {
    const std::vector<uint32_t> shown = window.Pixels();
    const RECT at = window.ScreenRect();
    for (int y = 0; y < window.Height(); ++y)
        for (int x = 0; x < window.Width(); ++x) {
            const long sx = at.left + x, sy = at.top + y;
            const long n = view == VIEW_ROWS ? sy : view == VIEW_COLUMNS ? sx : sx + sy;
            const uint32_t expected = ((n & 1) != 0) != swapped ? kSecond : kFirst;
            if (!NearColour(shown[size_t(y) * window.Width() + x], expected))
                return ::testing::AssertionFailure() << "screen pixel " << sx << "," << sy << " shows 0x" << std::hex
                                                     << shown[size_t(y) * window.Width() + x];
        }
    return ::testing::AssertionSuccess();
}

TEST(DisplayLayoutTest, EveryScreenRowColumnAndCellKeepsItsEyeAsTheWindowMovesAndResizes) {
    ORVO_REQUIRE_DISPLAY();
    std::vector<uint32_t> frame = FlatPair(60, 40);
    for (uint32_t view : {VIEW_ROWS, VIEW_COLUMNS, VIEW_CHECKERBOARD}) {
        SCOPED_TRACE("view " + std::to_string(view));
        TestWindow window(20, 30, 150, 90, kGrey);
        FrameDescriptor d;
        Describe(d, window.Handle(), STEREO_SIDE_BY_SIDE, view, 120, 40);
        ASSERT_EQ(SetupSurfaces(d), 1);
        PictureStore store;
        const auto present = [&] {
            PixelRows rows(reinterpret_cast<uint8_t*>(frame.data()), 120);
            return PresentRows(d, rows, store);
        };
        struct Step {
            const char* what;
            int x, y, w, h;
            bool swap;
        };
        const Step steps[] = {
            {"placed", 20, 30, 150, 90, false},   {"moved a row down", 20, 31, 150, 90, false},
            {"moved a column", 21, 31, 150, 90, false}, {"resized", 21, 31, 97, 133, false},
            {"eyes swapped", 21, 31, 97, 133, true},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            window.Place(step.x, step.y, step.w, step.h);
            d.options.swapEyes = step.swap;
            ASSERT_EQ(present(), 1);
            EXPECT_TRUE(ShowsEachEyeOnItsPixels(window, view, step.swap));
        }
    }
}

// Kept at its display shape the interleave fills the picture's part of the window, black
// bars around it, with the parity of the screen rows it lands on.
TEST(DisplayLayoutTest, KeptShapeInterleavesOnlyThePictureBetweenBlackBars) {
    ORVO_REQUIRE_DISPLAY();
    std::vector<uint32_t> frame = FlatPair(60, 40);
    TestWindow window(11, 20, 120, 161, kGrey);
    FrameDescriptor d;
    Describe(d, window.Handle(), STEREO_SIDE_BY_SIDE, VIEW_ROWS, 120, 40);
    d.options.keepShape = true;  // 60:40 in a 120 x 161 window: 80 rows of picture from row 40
    ASSERT_EQ(SetupSurfaces(d), 1);
    PictureStore store;
    PixelRows rows(reinterpret_cast<uint8_t*>(frame.data()), 120);
    ASSERT_EQ(PresentRows(d, rows, store), 1);
    const std::vector<uint32_t> shown = window.Pixels();
    for (int y = 0; y < 161; ++y) {
        const bool picture = y >= 40 && y < 120;
        const uint32_t expected = !picture ? 0 : (20 + y) % 2 ? kSecond : kFirst;
        for (int x : {0, 59, 119}) ASSERT_TRUE(NearColour(shown[size_t(y) * 120 + x], expected)) << "row " << y;
    }
}

// The first column of row y whose channels in mask are bright, or -1.
int BarStart(const std::vector<uint32_t>& shown, int width, int y, uint32_t mask) {
    for (int x = 0; x < width; ++x)
        if ((shown[size_t(y) * width + x] & mask & 0x808080) != 0) return x;
    return -1;
}

// Both views show a white bar at the same place; the parallax moves them apart by its
// pixels, the second view to the right for a positive one: measured between the red and the
// blue channel of a red/cyan anaglyph, and between the even and odd rows of the row layout.
// The edges the views uncover are black.
TEST(DisplayLayoutTest, ParallaxMovesTheViewsApartByItsPixels) {
    ORVO_REQUIRE_DISPLAY();
    constexpr int kView = 64, kHeight = 24, kBar = 28;
    std::vector<uint32_t> frame = MakePicture(2 * kView, kHeight, [](int x, int) {
        return x % kView >= kBar && x % kView < kBar + 4 ? 0xFFFFFFu : 0x404040u;
    });
    TestWindow window(40, 10, kView, kHeight, kGrey);  // the picture's own size: nothing stretched
    for (uint32_t view : {VIEW_RED_CYAN, VIEW_ROWS}) {
        for (int32_t parallax : {8, -8, 0}) {
            FrameDescriptor d;
            Describe(d, window.Handle(), STEREO_SIDE_BY_SIDE, view, 2 * kView, kHeight);
            d.options.parallax = parallax;
            ASSERT_EQ(SetupSurfaces(d), 1);
            PictureStore store;
            PixelRows rows(reinterpret_cast<uint8_t*>(frame.data()), 2 * kView);
            ASSERT_EQ(PresentRows(d, rows, store), 1);
            const std::vector<uint32_t> shown = window.Pixels();
            // The window's top row (screen row 10) is even: it shows the first view.
            const int first = view == VIEW_ROWS ? BarStart(shown, kView, 4, 0xFFFFFF) : BarStart(shown, kView, 4, 0xFF0000);
            const int second = view == VIEW_ROWS ? BarStart(shown, kView, 5, 0xFFFFFF) : BarStart(shown, kView, 4, 0x0000FF);
            EXPECT_EQ(second - first, parallax) << "view " << view;
            EXPECT_EQ(first, kBar - parallax / 2) << "view " << view << " parallax " << parallax;
            const int firstRow = 4, secondRow = view == VIEW_ROWS ? 5 : 4;
            const uint32_t firstMask = view == VIEW_ROWS ? 0xFFFFFF : 0xFF0000, secondMask = view == VIEW_ROWS ? 0xFFFFFF : 0x00FFFF;
            // The first view moves left by half, uncovering its right edge; the second right.
            for (int x = 0; x < std::abs(parallax) / 2; ++x) {
                const int firstEdge = parallax > 0 ? kView - 1 - x : x, secondEdge = parallax > 0 ? x : kView - 1 - x;
                EXPECT_EQ(shown[size_t(firstRow) * kView + firstEdge] & firstMask, 0u) << "parallax " << parallax;
                EXPECT_EQ(shown[size_t(secondRow) * kView + secondEdge] & secondMask, 0u) << "parallax " << parallax;
            }
        }
    }
}

}  // namespace
}  // namespace orvo::stereo

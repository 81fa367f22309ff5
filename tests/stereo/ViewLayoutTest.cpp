// The display layouts: every screen row, column or cell carries its eye's view, by the
// canvas's place on the screen; frame packing's rows; and the band path against the
// whole-frame path it must equal byte for byte.
#include "engine/stereo/ViewLayout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/stereo/ColorSpaceConverter.h"
#include "engine/stereo/StereoGeometry.h"
#include "platform/graph/MediaGuids.h"

namespace orvo::stereo {
namespace {

using Pixels = std::vector<uint32_t>;

constexpr uint32_t kFirst = 0xFFC01020, kSecond = 0xFF2030D0, kBlack = 0xFF000000, kUntouched = 0xCDCDCDCD;

void Describe(FrameDescriptor& d, int32_t stereo, uint32_t view, int w, int h, bool topDown, bool grey,
              bool swap) {
    DescribeModes(d, stereo, view, w, h);
    d.topDown = topDown;
    d.greyMix = grey ? 1 : 0;
    d.options.swapEyes = swap;
}

uint8_t* Bytes(Pixels& p) { return reinterpret_cast<uint8_t*>(p.data()); }

surface::Canvas CanvasOf(Pixels& p, int w, int h) { return {Bytes(p), w * 4, w, h}; }

// Which eye a screen pixel belongs to: 0 shows the first view unless the eyes are swapped.
int EyeAt(uint32_t view, long x, long y) {
    const long n = view == VIEW_ROWS ? y : view == VIEW_COLUMNS ? x : x + y;
    return int(n & 1);
}

// A side-by-side pair of two flat views into a canvas of the view's size: nothing is
// stretched, so each pixel is exactly one view's colour.
TEST(ViewLayoutTest, EachScreenRowColumnOrCellShowsItsEyesView) {
    constexpr int w = 37, h = 23;
    Pixels frame(size_t(2 * w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 2 * w; ++x) frame[size_t(y) * 2 * w + x] = x < w ? kFirst : kSecond;
    const POINT origins[] = {{0, 0}, {1, 0}, {0, 1}, {3, 6}, {-1, -4}};
    for (uint32_t view : {VIEW_ROWS, VIEW_COLUMNS, VIEW_CHECKERBOARD}) {
        for (const POINT origin : origins) {
            for (bool swap : {false, true}) {
                for (bool whole : {false, true}) {
                    FrameDescriptor d;
                    Describe(d, STEREO_SIDE_BY_SIDE, view, 2 * w, h, true, false, swap);
                    Pixels canvas(size_t(w) * h, kUntouched);
                    PixelRows rows(Bytes(frame), 2 * w);
                    PictureStore store;
                    ASSERT_TRUE(whole ? DrawLayoutWhole(d, Bytes(frame), CanvasOf(canvas, w, h), origin, {}, store)
                                      : DrawLayout(d, rows, CanvasOf(canvas, w, h), origin, {}, store));
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const int eye = EyeAt(view, origin.x + x, origin.y + y) ^ int(swap);
                            ASSERT_EQ(canvas[size_t(y) * w + x], eye ? kSecond : kFirst)
                                << "view " << view << " origin " << origin.x << "," << origin.y
                                << (swap ? " swapped" : "") << (whole ? " whole" : " rows") << " at " << x << "," << y;
                        }
                }
            }
        }
    }
}

// A stacked pair packed for HDMI: the first view's rows, the blank rows, then the second
// view's; any other size shows the views top/bottom.
TEST(ViewLayoutTest, FramePackingPutsTheViewsAboveAndBelowItsBlankRows) {
    EXPECT_EQ(FramePackingOf(1920, 2205).view, 1080);
    EXPECT_EQ(FramePackingOf(1920, 2205).gap, 45);
    EXPECT_EQ(FramePackingOf(1280, 1470).view, 720);
    EXPECT_EQ(FramePackingOf(1280, 1470).gap, 30);
    struct Case {
        int width, height, view, gap;
    };
    for (const Case c : {Case{1280, 1470, 720, 30}, Case{64, 41, 20, 1}, Case{64, 40, 20, 0}}) {
        for (bool swap : {false, true}) {
            // Each view at the packed view's size, so that nothing is stretched.
            const int w = c.width, h = c.view;
            Pixels frame(size_t(w) * 2 * h);
            for (size_t i = 0; i < frame.size(); ++i) frame[i] = i < size_t(w) * h ? kFirst : kSecond;
            FrameDescriptor d;
            Describe(d, STEREO_TOP_BOTTOM, VIEW_FRAME_PACKED, w, 2 * h, true, false, swap);
            Pixels canvas(size_t(c.width) * c.height, kUntouched);
            PixelRows rows(Bytes(frame), w);
            PictureStore store;
            ASSERT_TRUE(DrawLayout(d, rows, CanvasOf(canvas, c.width, c.height), {0, 0}, {}, store));
            for (int y = 0; y < c.height; ++y) {
                const uint32_t expected = y < c.view ? (swap ? kSecond : kFirst)
                                          : y < c.view + c.gap ? kBlack
                                                               : (swap ? kFirst : kSecond);
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(canvas[size_t(y) * c.width + x], expected) << c.width << "x" << c.height << " row " << y;
            }
        }
    }
}

std::vector<KernelPath> SupportedPaths() {
    std::vector<KernelPath> paths;
    for (KernelPath p : {KernelPath::Plain, KernelPath::Sse2, KernelPath::Avx2, KernelPath::Avx512})
        if (IsSupported(p)) paths.push_back(p);
    return paths;
}

// Band by band (rows drawn straight where each view shows, converted bands) against the
// whole-frame path, stretched up and down, with odd and even places on the screen, both row
// orders, eyes swapped, grey mix and a kept shape; and for sources too narrow for a row form.
TEST(ViewLayoutTest, BandByBandEqualsTheWholeFramePath) {
    struct Size {
        int w, h;
    };
    const Size sources[] = {{34, 18}, {71, 37}, {6, 8}};
    const Size canvases[] = {{40, 30}, {13, 9}, {101, 67}};
    const POINT origins[] = {{0, 0}, {5, 3}};
    std::mt19937 random(5);
    for (KernelPath path : SupportedPaths()) {
        const StereoKernels& kernels = StereoKernelsOf(path);
        for (bool yuv : {false, true}) {
            for (const Size source : sources) {
                engine::CColorSpaceConverter converter(yuv ? MEDIASUBTYPE_YV12 : MEDIASUBTYPE_RGB24, source.w, source.h);
                std::vector<uint8_t> raw(yuv ? converter.SourceSize() : size_t(source.w) * source.h * 4);
                for (uint8_t& b : raw) b = uint8_t(random());
                const uint8_t* convertedStart = yuv ? converter.Convert(raw.data(), raw.size()) : raw.data();
                const std::vector<uint8_t> converted(convertedStart, convertedStart + size_t(source.w) * source.h * 4);
                for (int32_t stereo : {STEREO_SIDE_BY_SIDE, STEREO_TOP_BOTTOM, STEREO_FLAT}) {
                    for (uint32_t view : {VIEW_ROWS, VIEW_COLUMNS, VIEW_CHECKERBOARD, VIEW_FRAME_PACKED}) {
                        for (const Size size : canvases) {
                            for (const POINT origin : origins) {
                                for (int variant = 0; variant < 4; ++variant) {
                                    const bool grey = variant & 1, swap = variant & 2, topDown = variant == 1;
                                    const SIZE shape = variant == 3 ? SIZE{16, 9} : SIZE{};
                                    FrameDescriptor d;
                                    Describe(d, stereo, view, source.w, source.h, topDown, grey, swap);
                                    d.options.parallax = variant == 2 ? 5 : 0;
                                    const std::string what =
                                        std::string(yuv ? "YV12 " : "RGB32 ") + std::to_string(source.w) + "x" +
                                        std::to_string(source.h) + " stereo " + std::to_string(stereo) + " view " +
                                        std::to_string(view) + " into " + std::to_string(size.w) + "x" +
                                        std::to_string(size.h) + " at " + std::to_string(origin.x) + " variant " +
                                        std::to_string(variant) + " kernels " + std::to_string(int(path));
                                    std::vector<uint8_t> frame = converted;
                                    Pixels expected(size_t(size.w) * size.h, kUntouched), actual = expected;
                                    PictureStore store;
                                    ASSERT_TRUE(DrawLayoutWhole(d, frame.data(), CanvasOf(expected, size.w, size.h),
                                                                origin, shape, store, StereoKernelsOf(KernelPath::Plain)))
                                        << what;
                                    // Bands as large as they come, and of the fewest rows, so
                                    // that band edges are crossed.
                                    for (size_t bandBytes : {kScaledBandBytes, size_t(1)}) {
                                        frame = converted;
                                        std::fill(actual.begin(), actual.end(), kUntouched);
                                        PixelRows pixelRows(frame.data(), source.w);
                                        ConvertedRows convertedRows(converter, raw.data(), raw.size());
                                        FrameRows& rows = yuv ? static_cast<FrameRows&>(convertedRows) : pixelRows;
                                        PictureStore bandStore;
                                        ASSERT_TRUE(DrawLayout(d, rows, CanvasOf(actual, size.w, size.h), origin,
                                                               shape, bandStore, kernels, bandBytes))
                                            << what;
                                        ASSERT_EQ(actual, expected) << what << " band bytes " << bandBytes;
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace orvo::stereo

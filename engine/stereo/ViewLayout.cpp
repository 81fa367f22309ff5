#include "engine/stereo/ViewLayout.h"

#include <algorithm>
#include <cstring>

#include "engine/stereo/StereoGeometry.h"
#include "platform/surface/PictureScaler.h"

namespace orvo::stereo {
namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

// The single-view descriptor of d's first or second view. The eyes are swapped where the
// views are laid out, so the view itself is read where it lies.
void DescribeView(const FrameDescriptor& d, int view, int32_t greyMix, FrameDescriptor& out) {
    out.topDown = d.topDown;
    out.stereoMode = d.stereoMode;
    out.viewMode = view == 0 ? VIEW_FIRST : VIEW_SECOND;
    out.greyMix = greyMix;
    out.width = d.width;
    out.height = d.height;
    out.surfaceFormat = d.surfaceFormat;
    out.sourceWidth = d.sourceWidth;
    out.sourceHeight = d.sourceHeight;
    out.options = d.options;
    out.options.swapEyes = false;
    out.options.keepShape = false;
}

surface::Canvas Rows(const surface::Canvas& c, int32_t top, int32_t count) {
    return {c.pixels + ptrdiff_t(top) * c.pitch, c.pitch, c.width, count};
}

void FillRows(const surface::Canvas& c, int32_t top, int32_t count, uint32_t pixel) {
    for (int32_t y = top; y < top + count; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(c.pixels + ptrdiff_t(y) * c.pitch);
        std::fill(row, row + c.width, pixel);
    }
}

// Where one eye's view goes: a part of the canvas and the screen point of its first pixel.
struct Place {
    surface::Canvas canvas;
    POINT origin;
};

// The part of place a picture of `shape` fills, the bars around it black; all of place
// without a shape.
Place Shaped(const Place& place, SIZE shape) {
    if (shape.cx <= 0 || shape.cy <= 0) return place;
    const RECT r = surface::LetterboxRect({0, 0, place.canvas.width, place.canvas.height}, shape);
    return {surface::WindowPresenter::Letterbox(place.canvas, shape, kOpaqueBlack),
            {place.origin.x + r.left, place.origin.y + r.top}};
}

// How the two eyes share an interleaved part: on screen rows, columns or cells.
struct Pattern {
    Layout layout;
    POINT origin;     // the screen point of the part's first pixel
    int32_t swap;     // 1: the second view on the even ones
    // Which rows of the part show the first view (rows whose number % 2 is this).
    int32_t FirstViewRows() const { return (origin.y + swap) & 1; }
};

// Rows [top, bottom) of the part c hold the first view; second holds the same rows of the
// second view (its first row is row top). Gives each of the second view's rows, columns or
// cells to c.
void TakeSecondView(const Pattern& p, const surface::Canvas& c, int32_t top, int32_t bottom, const uint8_t* second,
                    int32_t secondPitch, const StereoKernels& k) {
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* row = c.pixels + ptrdiff_t(y) * c.pitch;
        const uint8_t* from = second + ptrdiff_t(y - top) * secondPitch;
        if (p.layout == Layout::Rows) {
            if ((y & 1) != p.FirstViewRows()) std::memcpy(row, from, size_t(c.width) * 4);
        } else {
            // A screen pixel shows the first view where its column x or cell x + y is even.
            const int32_t phase = p.layout == Layout::Columns ? p.origin.x + p.swap : p.origin.x + p.origin.y + y + p.swap;
            k.alternate(row, from, size_t(c.width), size_t(phase & 1));
        }
    }
}

// Lays out d's views: draw(view descriptor, target) stretches one view over target, for
// frame packing; interleave(views, target, pattern) lays both over an interleaved part.
template <class Draw, class Interleave>
bool Lay(const FrameDescriptor& d, const surface::Canvas& canvas, POINT origin, SIZE shape, Draw&& draw,
         Interleave&& interleave) {
    const Layout layout = LayoutOf(d.stereoMode, d.viewMode);
    if (layout == Layout::Picture || canvas.width <= 0 || canvas.height <= 0) return false;
    // Read once: the caller's thread stores it without the frame lock.
    const int32_t greyMix = d.greyMix.load(std::memory_order_relaxed);
    FrameDescriptor views[2];
    for (int v = 0; v < 2; ++v) DescribeView(d, v, greyMix, views[v]);
    const int32_t swap = d.options.swapEyes ? 1 : 0;
    // The first view is made first: the 2D mode's second view rewrites the frame it shares.
    if (layout == Layout::FramePacked) {
        const PackedRows packed = FramePackingOf(canvas.width, canvas.height);
        FillRows(canvas, packed.view, packed.gap, kOpaqueBlack);
        const int32_t tops[2] = {0, packed.view + packed.gap};
        for (int v = 0; v < 2; ++v) {
            const int32_t top = tops[v ^ swap];
            const Place part = Shaped({Rows(canvas, top, packed.view), {origin.x, origin.y + top}}, shape);
            if (part.canvas.width > 0 && part.canvas.height > 0 && !draw(views[v], part.canvas)) return false;
        }
        return true;
    }
    const Place part = Shaped({canvas, origin}, shape);
    if (part.canvas.width <= 0 || part.canvas.height <= 0) return true;
    return interleave(views, part.canvas, Pattern{layout, part.origin, swap});
}

}  // namespace

PackedRows FramePackingOf(int32_t width, int32_t height) {
    if (width == 1920 && height == 2205) return {1080, 45};
    if (width == 1280 && height == 1470) return {720, 30};
    return {height / 2, height % 2};
}

bool DrawLayoutWhole(const FrameDescriptor& d, uint8_t* frame, const surface::Canvas& canvas, POINT origin,
                     SIZE shape, PictureStore& store, const StereoKernels& k) {
    if (!frame) return false;
    const auto draw = [&](const FrameDescriptor& view, const surface::Canvas& target) {
        uint8_t* picture = TransformFrame(view, frame, store, k);
        if (!picture) return false;
        // The 2D mode's first view is the frame itself, which its second view is still made
        // from: grey-mixed, it is mixed in a copy.
        if (picture == frame && view.greyMix.load(std::memory_order_relaxed) == 1) {
            const size_t bytes = size_t(view.width) * size_t(view.height) * 4;
            if (!(picture = store.Picture(bytes))) return false;
            std::memcpy(picture, frame, bytes);
        }
        GreyMix(view, picture, k);
        const uint8_t* upright = UprightPicture(view, picture, store);
        return upright && surface::ScalePicture({upright, view.width * 4, view.width, view.height}, target.pixels,
                                                target.pitch, target.width, target.height,
                                                {0, 0, target.width, target.height});
    };
    // Each view stretched whole, the second into a picture of its own, then laid out.
    const auto interleave = [&](const FrameDescriptor (&views)[2], const surface::Canvas& c, const Pattern& p) {
        const int32_t pitch = c.width * 4;
        uint8_t* second = store.Views(size_t(pitch) * size_t(c.height));
        if (!second || !draw(views[0], c) || !draw(views[1], {second, pitch, c.width, c.height})) return false;
        TakeSecondView(p, c, 0, c.height, second, pitch, k);
        return true;
    };
    return Lay(d, canvas, origin, shape, draw, interleave);
}

bool DrawLayout(const FrameDescriptor& d, FrameRows& rows, const surface::Canvas& canvas, POINT origin, SIZE shape,
                PictureStore& store, const StereoKernels& k, size_t bandBytes) {
    FrameDescriptor first;
    DescribeView(d, 0, 0, first);
    if (!HasRowForm(first, rows, first.width, first.height))
        return DrawLayoutWhole(d, rows.Whole(), canvas, origin, shape, store, k);
    const auto draw = [&](const FrameDescriptor& view, const surface::Canvas& target) {
        return TransformRowsScaled(view, rows, target, store, k, bandBytes);
    };
    // Both views a band at a time, while the band is in the cache: on alternate rows each is
    // stretched straight into its own rows; else the second view's band goes to a band of
    // its own and its columns or cells are taken from there.
    const auto interleave = [&](const FrameDescriptor (&views)[2], const surface::Canvas& c, const Pattern& p) {
        ScaledBands first(views[0], rows, c.width, c.height, store, 0, k, bandBytes),
            second(views[1], rows, c.width, c.height, store, 1, k, bandBytes);
        if (!first.Ready() || !second.Ready()) return false;
        const int32_t band = first.BandHeight(), pitch = c.width * 4;
        uint8_t* secondBand = p.layout == Layout::Rows ? nullptr : store.Views(size_t(pitch) * size_t(band));
        if (p.layout != Layout::Rows && !secondBand) return false;
        for (int32_t top = 0; top < c.height; top += band) {
            const int32_t bottom = std::min(c.height, top + band);
            uint8_t* at = c.pixels + ptrdiff_t(top) * c.pitch;
            if (p.layout == Layout::Rows) {
                if (!first.Scale(top, bottom, at, c.pitch, RowPick{2, p.FirstViewRows()}) ||
                    !second.Scale(top, bottom, at, c.pitch, RowPick{2, p.FirstViewRows() ^ 1}))
                    return false;
            } else {
                if (!first.Scale(top, bottom, at, c.pitch) || !second.Scale(top, bottom, secondBand, pitch)) return false;
                TakeSecondView(p, c, top, bottom, secondBand, pitch, k);
            }
        }
        return true;
    };
    return Lay(d, canvas, origin, shape, draw, interleave);
}

}  // namespace orvo::stereo

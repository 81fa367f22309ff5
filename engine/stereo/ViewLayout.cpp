#include "engine/stereo/ViewLayout.h"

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

// Lays out d's views; draw(view descriptor, target, pick) stretches one view over target.
// With picks the drawing writes only the picked rows, so that a view on alternate rows is
// drawn straight into its rows; else the second view is drawn whole into a scratch picture
// and its rows, columns or cells are copied from there.
template <class Draw>
bool Lay(const FrameDescriptor& d, const surface::Canvas& canvas, POINT origin, SIZE shape, PictureStore& store,
         const StereoKernels& k, bool picks, Draw&& draw) {
    const Layout layout = LayoutOf(d.stereoMode, d.viewMode);
    if (layout == Layout::Picture || canvas.width <= 0 || canvas.height <= 0) return false;
    // Read once: the caller's thread stores it without the frame lock.
    const int32_t greyMix = d.greyMix.load(std::memory_order_relaxed);
    FrameDescriptor views[2];
    for (int v = 0; v < 2; ++v) DescribeView(d, v, greyMix, views[v]);
    const int swap = d.options.swapEyes ? 1 : 0;
    // The first view is made first: the 2D mode's second view rewrites the frame it shares.
    if (layout == Layout::FramePacked) {
        const PackedRows packed = FramePackingOf(canvas.width, canvas.height);
        FillRows(canvas, packed.view, packed.gap, kOpaqueBlack);
        const int32_t tops[2] = {0, packed.view + packed.gap};
        for (int v = 0; v < 2; ++v) {
            const int32_t top = tops[v ^ swap];
            const Place part = Shaped({Rows(canvas, top, packed.view), {origin.x, origin.y + top}}, shape);
            if (part.canvas.width > 0 && part.canvas.height > 0 && !draw(views[v], part.canvas, RowPick{}))
                return false;
        }
        return true;
    }
    const Place part = Shaped({canvas, origin}, shape);
    const surface::Canvas& c = part.canvas;
    if (c.width <= 0 || c.height <= 0) return true;
    // A screen pixel (x, y) shows the first eye's view where its row, column or cell number
    // is even: row y, column x, cell x + y.
    const int32_t firstEyeRows = (part.origin.y + swap) & 1;
    if (layout == Layout::Rows && picks)
        return draw(views[0], c, RowPick{2, firstEyeRows}) && draw(views[1], c, RowPick{2, firstEyeRows ^ 1});
    const int32_t pitch = c.width * 4;
    uint8_t* second = store.Views(size_t(pitch) * size_t(c.height));
    if (!second || !draw(views[0], c, RowPick{}) || !draw(views[1], {second, pitch, c.width, c.height}, RowPick{}))
        return false;
    for (int32_t y = 0; y < c.height; ++y) {
        uint8_t* row = c.pixels + ptrdiff_t(y) * c.pitch;
        const uint8_t* from = second + ptrdiff_t(y) * pitch;
        if (layout == Layout::Rows) {
            if (((y & 1) ^ firstEyeRows) != 0) std::memcpy(row, from, size_t(pitch));
        } else {
            const int32_t phase = layout == Layout::Columns ? part.origin.x + swap : part.origin.x + part.origin.y + y + swap;
            k.alternate(row, from, size_t(c.width), size_t(phase & 1));
        }
    }
    return true;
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
    return Lay(d, canvas, origin, shape, store, k, false,
               [&](const FrameDescriptor& view, const surface::Canvas& target, RowPick) {
                   uint8_t* picture = TransformFrame(view, frame, store, k);
                   if (!picture) return false;
                   // The 2D mode's first view is the frame itself, which its second view is
                   // still made from: grey-mixed, it is mixed in a copy.
                   if (picture == frame && view.greyMix.load(std::memory_order_relaxed) == 1) {
                       const size_t bytes = size_t(view.width) * size_t(view.height) * 4;
                       if (!(picture = store.Picture(bytes))) return false;
                       std::memcpy(picture, frame, bytes);
                   }
                   GreyMix(view, picture, k);
                   const uint8_t* upright = UprightPicture(view, picture, store);
                   return upright && surface::ScalePicture({upright, view.width * 4, view.width, view.height},
                                                           target.pixels, target.pitch, target.width, target.height,
                                                           {0, 0, target.width, target.height});
               });
}

bool DrawLayout(const FrameDescriptor& d, FrameRows& rows, const surface::Canvas& canvas, POINT origin, SIZE shape,
                PictureStore& store, const StereoKernels& k) {
    FrameDescriptor first;
    DescribeView(d, 0, 0, first);
    if (!HasRowForm(first, rows, first.width, first.height)) return DrawLayoutWhole(d, rows.Whole(), canvas, origin, shape, store, k);
    return Lay(d, canvas, origin, shape, store, k, true,
               [&](const FrameDescriptor& view, const surface::Canvas& target, RowPick pick) {
                   return TransformRowsScaled(view, rows, target, store, k, kScaledBandBytes, pick);
               });
}

}  // namespace orvo::stereo

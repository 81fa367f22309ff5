#pragma once
// The display layouts: the first and second view drawn at the window's size, on alternate
// screen rows, columns or cells, or HDMI frame packed. Each view is made by its single-view
// mode and stretched before the views are laid out, so that every screen row, column or cell
// carries one view exactly. The parity is the screen's, from where the canvas lies on it: a
// window moved by one row changes which of its rows carry which view, and the screen's rows
// keep theirs.
//
// Streaming thread, under the filter's frame lock.
#include <cstdint>

#include "engine/stereo/FrameDescriptor.h"
#include "engine/stereo/StereoRows.h"
#include "engine/stereo/StereoTransform.h"
#include "platform/surface/WindowPresenter.h"

namespace orvo::stereo {

// The rows of a frame-packed canvas: the first view's, the blank rows after them, and the
// second view's (from view + gap on). HDMI frame packing on a 1920 x 2205 or 1280 x 1470
// screen; any other size shows the views top/bottom, an odd row left blank between them.
struct PackedRows {
    int32_t view;
    int32_t gap;
};
PackedRows FramePackingOf(int32_t width, int32_t height);

// d's views laid out by its layout (LayoutOf) over the whole canvas, whose first pixel is at
// screen point origin. With a shape (width and height above 0) each view keeps it inside its
// part, with black bars. Band by band where the single views have a row form; false when a
// buffer cannot be allocated or the frame cannot be read (nothing sensible was drawn).
// bandBytes: about how many bytes of a view's picture rows one band makes.
bool DrawLayout(const FrameDescriptor& d, FrameRows& rows, const surface::Canvas& canvas, POINT origin, SIZE shape,
                PictureStore& store, const StereoKernels& kernels = BestStereoKernels(),
                size_t bandBytes = kScaledBandBytes);

// The same through the whole-frame path: each view made by TransformFrame and GreyMix from
// the whole frame, stretched whole and then laid out. The band path's reference.
bool DrawLayoutWhole(const FrameDescriptor& d, uint8_t* frame, const surface::Canvas& canvas, POINT origin,
                     SIZE shape, PictureStore& store, const StereoKernels& kernels = BestStereoKernels());

}  // namespace orvo::stereo

#pragma once
// Turns one W x H frame of 32-bit pixels (bytes B, G, R, X; rows packed, in memory
// order) into the picture its FrameDescriptor asks for: anaglyphs, single views,
// re-laid pairs and pseudo-stereo. Runs on the streaming thread under the frame lock.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/stereo/FrameDescriptor.h"
#include "engine/stereo/StereoKernels.h"

namespace orvo::stereo {

// Output and scratch buffers kept from frame to frame by their owner (one per filter),
// so that steady playback allocates nothing and touches no fresh pages.
class PictureStore {
public:
    // A buffer of at least `bytes`, or nullptr when it cannot be allocated.
    uint8_t* Picture(size_t bytes) { return m_picture.Reserve(bytes); }
    uint8_t* Scratch(size_t bytes, int slot = 0) { return m_scratch[slot != 0].Reserve(bytes); }
    // A window-sized picture of the second view, for the display layouts.
    uint8_t* Views(size_t bytes) { return m_views.Reserve(bytes); }
    // One row of a view moved sideways, per view.
    uint8_t* Line(int view, size_t bytes) { return m_lines[view != 0].Reserve(bytes); }
    // Row bands of the row-by-row transform, one per view.
    uint8_t* Band(int view, size_t bytes) { return m_bands[view != 0].Reserve(bytes); }

private:
    class Buffer {
    public:
        uint8_t* Reserve(size_t bytes);

    private:
        std::unique_ptr<uint8_t[]> m_data;
        size_t m_size = 0;
    };
    Buffer m_picture;
    Buffer m_scratch[2];
    Buffer m_views;
    Buffer m_bands[2];
    Buffer m_lines[2];
};

// The stereo kernels this CPU runs best.
inline const StereoKernels& BestStereoKernels() { return StereoKernelsOf(BestKernelPath()); }

// Returns the d.width x d.height picture: `frame` itself (possibly rewritten in place) or
// a buffer of `store`. nullptr means "show nothing for this frame": a buffer could not be
// allocated, the source or output is empty, or the descriptor's size does not match its
// modes. `frame` must hold d.sourceWidth x d.sourceHeight pixels.
uint8_t* TransformFrame(const FrameDescriptor& d, uint8_t* frame, PictureStore& store,
                        const StereoKernels& kernels = BestStereoKernels());

// TransformFrame's picture upright: itself when d is top-down, else turned over into the
// store's scratch. nullptr when scratch cannot be allocated.
const uint8_t* UprightPicture(const FrameDescriptor& d, const uint8_t* picture, PictureStore& store);

// How far (pixels to the right) each view moves for d's parallax: the first view left by
// half of it, the second right by the rest, so that a positive parallax moves the picture
// behind the screen. Both 0 in the modes that do not show a stereo pair's views.
struct ViewShifts {
    int32_t first = 0;
    int32_t second = 0;
    bool Any() const { return first != 0 || second != 0; }
};
ViewShifts ViewShiftsOf(const FrameDescriptor& d);

// out's w pixels = in's moved right by shift (left when negative), opaque black where
// nothing moved in. out and in may overlap.
void CopyShifted(uint8_t* out, const uint8_t* in, size_t w, int32_t shift);

// The rows of d's two views as shown, moved by d's parallax into lines of the store where
// they move; Ready() false when a line cannot be allocated.
class ShiftedViews {
public:
    ShiftedViews(const FrameDescriptor& d, PictureStore& store);
    bool Ready() const { return !m_shifts.Any() || (m_lines[0] && m_lines[1]); }
    bool Any() const { return m_shifts.Any(); }
    const ViewShifts& Shifts() const { return m_shifts; }
    const uint8_t* First(const uint8_t* row) const { return Shifted(0, row); }
    const uint8_t* Second(const uint8_t* row) const { return Shifted(1, row); }

private:
    const uint8_t* Shifted(int view, const uint8_t* row) const;
    ViewShifts m_shifts;
    size_t m_w;
    uint8_t* m_lines[2] = {nullptr, nullptr};
};

// The view rule d's frames are made with: its view mode's, with the optimised anaglyph where
// d asks for it.
ViewRule ViewRuleOf(const FrameDescriptor& d);

// One output row of w pixels from the two views' rows, by the view rule.
void ViewRow(const ViewRule& rule, uint8_t* out, const uint8_t* first, const uint8_t* second, size_t w,
             const StereoKernels& kernels);

// The anaglyph of n pixels of both views by the rule: its projection, else its channel mix.
// out may be first.
void Anaglyph(const ViewRule& rule, uint8_t* out, const uint8_t* first, const uint8_t* second, size_t n,
              const StereoKernels& kernels);

// With greyMix 1, replaces the channels the anaglyph takes from the second view (blue,
// plus green for red/cyan or red for green/magenta) by the pixel's mean; else nothing.
void GreyMix(const FrameDescriptor& d, uint8_t* picture, const StereoKernels& kernels = BestStereoKernels());

}  // namespace orvo::stereo

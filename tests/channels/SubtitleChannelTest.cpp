// Subtitle streams of file channels: switching them while the file plays, and the cues drawn
// into each eye's view of the picture, read back from an Xvfb window.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Lumex.h"
#include "tests/media/MediaClip.h"

namespace orvo::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class SubtitleChannel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Lumex_Init(1, 0), 1);
        Lumex_SetConfig(CONFIG_RENDERER, RENDERER_OWN);
    }
    void TearDown() override {
        if (channel) Lumex_StreamFree(channel);
        Lumex_Free();
    }
    void Open(const char* clip, LUMEX_HWND window = 0) {
        const std::string path = MediaClip(clip);
        ASSERT_FALSE(path.empty()) << clip;
        channel = Lumex_StreamCreateFile(path.c_str(), 0, window, 0);
        ASSERT_NE(channel, 0u) << clip;
    }
    double Seconds() { return Lumex_ChannelGetPosition(channel, POS_REFTIME) / 1e7; }
    uint32_t channel = 0;
};

// Streams of subs_6s.mkv: video, audio, then SubRip, ASS and DVD subtitles.
constexpr int32_t kSrtStream = 2, kAssStream = 3, kDvdStream = 4;

// A switch restarts the streams where playback is, on the clock the graph already runs: the
// file plays on at its own pace to its real end, whichever stream is switched to.
TEST_F(SubtitleChannel, SwitchingSubtitleStreamsPlaysOnToTheRealEnd) {
    Open("subs_6s.mkv");
    const double length = Lumex_ChannelGetLength(channel, POS_REFTIME) / 1e7;
    ASSERT_NEAR(length, 6.0, 0.1);
    const auto start = Clock::now();
    ASSERT_EQ(Lumex_ChannelPlay(channel), 1);
    for (int32_t stream : {kAssStream, kDvdStream, kSrtStream}) {
        std::this_thread::sleep_for(900ms);
        ASSERT_EQ(Lumex_ChannelEnableStream(channel, stream), 1);
    }
    std::this_thread::sleep_for(500ms);
    const double played = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_NEAR(Seconds(), played, 0.5) << "the position follows the clock after the switches";
    while (Seconds() < length && Clock::now() - start < 12s) std::this_thread::sleep_for(20ms);
    const double ended = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_NEAR(ended, length, 0.6) << "the end comes when the file ends";
}

}  // namespace
}  // namespace orvo::test

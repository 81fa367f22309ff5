#include "PlayerKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>
#include <iterator>

#include "Unit1.h"
#include "VideoForm.h"

namespace {

constexpr double kShortSeek = 5, kLongSeek = 60;  // seconds
constexpr int64_t kVolumeStep = 3;

void LeaveFullScreen(TFormPlayer&) {
    if (VideoWindow && VideoWindow->isVisible()) VideoWindow->close();
}

// "Swap Eyes" of "3D Video", while that menu is the open medium's.
void SwapEyes(TFormPlayer& p) {
    if (p.N31->menuAction()->isEnabled()) p.SwapEyes1->trigger();
}

// The glasses item after the checked one among the three anaglyphs of the open medium's
// menu ("3D Video" for a stereo medium, "2D Video" for a flat one); the first after another
// item of the menu. A stereo open leaves its menu unmarked and shows blue/yellow, so red/cyan
// comes next then. Nothing without a medium.
void NextAnaglyph(TFormPlayer& p) {
    const bool stereo = p.N31->menuAction()->isEnabled();
    QMenu* menu = stereo ? p.N31 : p.N2D1;
    if (!menu->menuAction()->isEnabled()) return;
    TMenuItem* const cycle[] = {stereo ? p.BlueYellowGlasses2 : p.BlueYellowGlasses1,
                                stereo ? p.RedCyanGlasses2 : p.RedCyanGlasses1,
                                stereo ? p.GreenMagentaGlasses2 : p.GreenMagentaGlasses1};
    // A "3D Display" item counts as a mark of the menu.
    size_t next = CheckedItem(menu) ? 0 : 1;
    for (size_t i = 0; i < std::size(cycle); ++i)
        if (cycle[i]->isChecked()) next = (i + 1) % std::size(cycle);
    cycle[next]->trigger();
}

}  // namespace

const std::vector<PlayerKey>& PlayerKeys() {
    static const std::vector<PlayerKey> keys = {
        {{Qt::Key_Space}, "Play / pause", [](TFormPlayer& p) { p.PlayBtnClick(p.PlayBtn); }},
        {{Qt::Key_Left}, "Back 5 s", [](TFormPlayer& p) { p.Session->SeekBy(-kShortSeek); }},
        {{Qt::Key_Right}, "Forward 5 s", [](TFormPlayer& p) { p.Session->SeekBy(kShortSeek); }},
        {{Qt::Key_Down}, "Back 60 s", [](TFormPlayer& p) { p.Session->SeekBy(-kLongSeek); }},
        {{Qt::Key_Up}, "Forward 60 s", [](TFormPlayer& p) { p.Session->SeekBy(kLongSeek); }},
        {{Qt::Key_Home}, "To the start", [](TFormPlayer& p) { p.Session->SeekTo(0); }},
        {{Qt::Key_Period}, "One frame forward (while paused)", [](TFormPlayer& p) { p.Session->StepFrame(); }},
        {{Qt::Key_F, Qt::Key_Return, Qt::Key_Enter}, "Full screen on / off",
         [](TFormPlayer& p) { p.fullscreen_btnClick(p.fullscreen_btn); }},
        {{Qt::Key_Escape}, "Leave full screen", LeaveFullScreen},
        {{Qt::Key_M}, "Mute on / off", [](TFormPlayer& p) { p.Session->ToggleMute(); }},
        {{Qt::Key_9}, "Volume down", [](TFormPlayer& p) { p.SetVolume(p.volume - kVolumeStep); }},
        {{Qt::Key_0}, "Volume up", [](TFormPlayer& p) { p.SetVolume(p.volume + kVolumeStep); }},
        {{Qt::Key_BracketLeft}, "Depth: closer", [](TFormPlayer& p) { p.DepthCloser1->trigger(); }},
        {{Qt::Key_BracketRight}, "Depth: farther", [](TFormPlayer& p) { p.DepthFarther1->trigger(); }},
        {{Qt::Key_Backslash}, "Depth: reset", [](TFormPlayer& p) { p.DepthReset1->trigger(); }},
        {{Qt::Key_N}, "Next file of the folder", [](TFormPlayer& p) { p.NextFile1Click(p.NextFile1); }},
        {{Qt::Key_P}, "Previous file of the folder", [](TFormPlayer& p) { p.PreviousFile1Click(p.PreviousFile1); }},
        {{Qt::Key_S}, "Swap eyes on / off", SwapEyes},
        {{Qt::Key_A}, "Next anaglyph glasses", NextAnaglyph},
        {{QKeyCombination(Qt::ControlModifier, Qt::Key_O)}, "Open a video file",
         [](TFormPlayer& p) { p.Openvideofile1->trigger(); }},
        {{QKeyCombination(Qt::ControlModifier, Qt::Key_Q)}, "Exit", [](TFormPlayer& p) { p.Exit1Click(p.Exit1); }},
    };
    return keys;
}

bool RunPlayerKey(TFormPlayer& player, const QKeyEvent& event) {
    // A key of the numeric keypad counts as the same key of the main block.
    const QKeyCombination pressed(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
    for (const PlayerKey& key : PlayerKeys()) {
        for (QKeyCombination combination : key.keys) {
            if (combination != pressed) continue;
            key.run(player);
            return true;
        }
    }
    return false;
}

QString PlayerKeysTable() {
    QString rows;
    for (const PlayerKey& key : PlayerKeys()) {
        QStringList names;
        for (QKeyCombination combination : key.keys)
            names << QKeySequence(combination).toString(QKeySequence::NativeText).toHtmlEscaped();
        rows += QString("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(names.join(" or "), QString(key.what));
    }
    return "<table cellspacing=\"4\">" + rows + "</table>";
}

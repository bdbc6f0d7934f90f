#pragma once
// What the message hook does with the messages other than the wheel: guarding rolled windows,
// frame and client drags, the roll click, middle-click and right-click reports, the caption
// middle click, Ctrl+A, F2 and the hook-side volume keys. Each decision takes the facts its
// message needs and answers; the Win32 side gathers them only for the messages that have one.
#include <cstdint>

#include "common/wchar16.h"

// Hit-test codes.
constexpr uint32_t HtNowhere = 0, HtCaption = 2, HtSysMenu = 3, HtMinButton = 8, HtMaxButton = 9,
                   HtLeft = 10, HtRight = 11, HtTop = 12, HtTopLeft = 13, HtTopRight = 14,
                   HtBottom = 15, HtBottomLeft = 16, HtBottomRight = 17, HtBorder = 18,
                   HtClose = 20;

// Window styles the decisions read.
constexpr uint32_t StyleDlgFrame = 0x00400000;
constexpr uint32_t StyleVisible = 0x10000000;
constexpr uint32_t StyleMaximize = 0x01000000;

// Which handler a message has (PM_REMOVE only); MA_NONE passes it on untouched.
enum MsgActionKind : int {
    MA_NONE,
    MA_CLOSE,         // WM_CLOSE: unroll the window and its descendants
    MA_NCLBUTTONDOWN, // rolled-window guard, frame drag
    MA_NCLBUTTONDBL,  // no maximize of a rolled window
    MA_NCRBUTTONDOWN, // the roll click
    MA_RBUTTONUP,     // the release after a roll
    MA_NCMBUTTON,     // caption middle click: translucency or report
    MA_KEYDOWN,       // volume keys, F2
    MA_CHAR,          // Ctrl+A
    MA_SYSCOMMAND,    // rolled-window guard
    MA_LBUTTONDOWN,   // client drag
    MA_RBUTTONDOWN,   // right-click report, cancelling a move
    MA_MBUTTONDOWN,   // middle-click report, up one folder
    MA_MBUTTONREPORT, // middle-button release and double click reports
    MA_STARTMENU,     // the taskbar's Start-menu request
};
MsgActionKind MsgActionFor(uint32_t message);

// WM_NCLBUTTONDOWN: the hit code after the rolled-window guard and the frame drag. frameDrag:
// MainFlag has FrameDrag; rButtonDown: the right button is held.
uint32_t NcLButtonHit(uint32_t hit, bool rolled, uint32_t style, bool frameDrag, bool rButtonDown);

// WM_SYSCOMMAND: true when the command would size, maximize or move a rolled window (the
// caller beeps and swallows it).
bool SysCommandBlocked(uint64_t command, bool rolled, bool maximized);

// WM_NCRBUTTONDOWN / DBLCLK: whether the click toggles the roll.
bool RollClickApplies(uint32_t hit, uint32_t mainFlag, bool shift, bool ctrl, uint32_t style);

// WM_NCMBUTTONxxx: whether the hit code takes part at all.
bool NcMButtonHitApplies(uint32_t hit);
// ... and whether, given it takes part, the click toggles the translucency (else it is
// reported).
bool NcMButtonToggles(uint32_t message, uint32_t hit, bool shift, bool ctrl);

// WM_LBUTTONDOWN with FrameDrag, the right button and right Ctrl: the hit code of the drag
// (HTCAPTION moves, HTBOTTOMRIGHT with Shift sizes), or 0 when the click stays a click.
uint32_t ClientDragHit(uint32_t mainFlag, uint32_t keys, bool rightCtrlDown);

// The key-state word of a middle-button report: the low byte of the key state and bits 16-23
// of wParam.
uint32_t MButtonReportKeys(uint64_t wParam);

// WM_MBUTTONDOWN: 1 report, 0 try the up-folder action first (report when it does nothing).
enum MButtonDownStep : int { MBD_REPORT, MBD_TRY_UP_FOLDER };
MButtonDownStep MButtonDownDecide(bool clickActivated, bool hasFocus, uint32_t mainFlag,
                                  uint32_t keys);

// How a middle click goes up one folder in a shell view. The explorer frames of Windows 6 and
// later take Alt+Up as input (their Backspace goes back); others get the older key posted to
// the list. With Alt held the click goes back instead.
enum UpFolderKeys : int {
    UFK_INPUT_ALT_UP,  // Alt+Up as input
    UFK_INPUT_LEFT,    // Left as input, Alt being held already: back
    UFK_POST_BACK,     // Backspace posted to the list
    UFK_POST_ALT_LEFT, // Alt+Left posted to the list: back
};
UpFolderKeys UpFolderKeysFor(uint32_t osMajor, bool explorerFrame, bool alt);

// ---- rename selection ----------------------------------------------------------------------

struct RenameSel {
    int32_t start, end; // the selection to set
    int32_t dot;        // index of the last '.', -1 when there is none
};
// The selection F2 (mode 0) or the label edit box (1 base name, 2 extension) chooses in a name
// of len units with the current selection [selStart, selEnd). Mode 0 cycles base name,
// extension, everything.
RenameSel RenameSelection(const WChar* text, int32_t len, int32_t selStart, int32_t selEnd,
                          int mode);

// ---- hook-side volume keys -----------------------------------------------------------------

// Modifier bits of a trigger word (bits 8-11) and of the keys held now.
constexpr uint32_t ModAlt = 1, ModControl = 2, ModShift = 4, ModWin = 8;
enum VolumeKeyKind : uint32_t {
    VK_KIND_NONE = 0,
    VK_KIND_MUTE = 1,
    VK_KIND_DOWN = 2,
    VK_KIND_UP = 3
};

// The keys are on and the settings program is not open: only then is a key worth a look.
bool VolumeKeysOn(const uint32_t hhk[5]);
// Which volume key (vk with mods held now) is, from the five HHkBlock words; none when the keys
// are off, the settings program is open, no key is set, or no modifier is held.
VolumeKeyKind VolumeKeyMatch(const uint32_t hhk[5], uint32_t vk, uint32_t mods);
// The hook's answer for a matched key: kind in bits 24-31, 0x10000 when a volume call was
// made, and the low 16 bits of its result.
uint32_t VolumeKeyResult(VolumeKeyKind kind, bool called, int32_t callResult);
// The largest volume step of the keys either way, as the settings file allows it.
constexpr int32_t kVolumeKeyStepMax = 50;
// The volume step of the mute, down and up keys: +-HHkVolStep, a signed word kept within
// -50 ... 50.
int32_t VolumeKeyStep(const uint32_t hhk[5], VolumeKeyKind kind);

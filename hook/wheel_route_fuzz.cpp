// Feeds arbitrary facts and answers (deltas, key words, flag words, class names, windows) to the
// wheel routing decision and checks that every turn ends, asks nothing twice and never swallows
// a turn that nobody received.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hook/wheel_flags.h"
#include "hook/wheel_route.h"
#include "tests/fuzz_input.h"

namespace {

// Windows from a small set, so that equalities between them happen often.
WheelWnd Wnd(FuzzInput& in) {
    // A byte that is a multiple of 6 gives the null window, so "no window" turns up as often as
    // each real one. The handles are only compared with each other and with null.
    return reinterpret_cast<WheelWnd>(static_cast<uintptr_t>(in.U8() % 6));
}
void Class(FuzzInput& in, WChar* out, int size, int* len) {
    int l = static_cast<int8_t>(in.U8()); // also negative and oversized lengths
    // The fill is bounded by the buffer while the raw length is reported as drawn. With size 32, a
    // byte of 100 fills 32 units and reports 100, which ClampLen in the decision brings down to
    // 31; -5 fills nothing and counts as 0.
    int fill = l < 0 ? 0 : (l < size ? l : size);
    for (int i = 0; i < fill; ++i) {
        static const char kAlpha[] = "ComboLBoxProgmanShell_TrayWnd-x";
        out[i] = static_cast<WChar>(kAlpha[in.U8() % (sizeof(kAlpha) - 1)]);
    }
    *len = l;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    WheelRouteFacts f;
    // A zero `have` is what starts a turn: no question answered, no action done.
    memset(&f, 0, sizeof f);
    f.message = in.Bit() ? MsgMouseWheel : MsgMouseHWheel;
    // All 32 bits are drawn although the decision keeps only the low 16; the WRO_POST check below
    // narrows the same way.
    f.delta = static_cast<int32_t>(in.U32());
    f.x = static_cast<int32_t>(in.U32());
    f.y = static_cast<int32_t>(in.U32());
    f.wheelFlag = in.U32();
    f.mainFlag = in.U32();
    f.mapFlags = in.U32();
    f.osMajor = in.U8() % 8;
    f.keys = in.U8();
    f.lwinDown = in.Bit();
    f.reportOwner = in.Bit();
    f.under = Wnd(in);
    f.underTop = Wnd(in);
    // The foreground window is fixed here, so WRO_ASK_FORE needs no case below and only gets its
    // bit set.
    f.fore = Wnd(in);
    f.receiver = Wnd(in);

    bool delivered = false; // some window got the turn or the activation used it
    for (int i = 0;; ++i) {
        // There are 17 questions and actions, each allowed once, so even a turn that used them all
        // would end on the 18th call, within this limit.
        FuzzCheck(i < 20);
        WheelRouteStep s = WheelRouteNext(&f);
        if (s.op == WRO_PASS) break;
        if (s.op == WRO_SWALLOW) {
            FuzzCheck(delivered);
            break;
        }
        FuzzCheck(s.op <= WRO_POST);
        FuzzCheck((f.have & WheelRouteBit(s.op)) == 0);
        switch (s.op) {
        case WRO_ASK_WOW64:
            f.underForeign = in.Bit();
            // The signed remainder gives -2 to 2, so negative codes occur and the two values are
            // often equal.
            f.wow64Under = static_cast<int8_t>(in.U8()) % 3;
            f.wow64Self = static_cast<int8_t>(in.U8()) % 3;
            break;
        case WRO_ASK_RULE:
            f.ruleFlags = in.U32();
            f.ruleValue = in.U32();
            break;
        case WRO_ASK_PASS:
            f.pass = Wnd(in);
            f.passTop = Wnd(in);
            break;
        case WRO_ASK_ACT_CLASS:
            Class(in, f.actClass, WheelActClassSize, &f.actClassLen);
            Class(in, f.actTopClass, WheelActClassSize, &f.actTopClassLen);
            break;
        case WRO_ASK_HIT:
            f.hit = static_cast<int8_t>(in.U8());
            break;
        case WRO_ASK_MDI:
            f.mdiChild = Wnd(in);
            f.mdiWorkbook = in.Bit();
            f.mdiHoldsReceiver = in.Bit();
            f.mdiInFront = in.Bit();
            break;
        case WRO_ASK_MDI_ACTIVE:
            f.mdiActiveOk = in.Bit();
            f.mdiActive = Wnd(in);
            break;
        case WRO_ASK_RECV_MDI:
            f.receiverInMdi = in.Bit();
            break;
        case WRO_ASK_FOCUS:
            f.focus = Wnd(in);
            break;
        case WRO_ASK_DEST_CLASS:
            Class(in, f.recvClass, WheelDestClassSize, &f.recvClassLen);
            Class(in, f.destClass, WheelDestClassSize, &f.destClassLen);
            break;
        case WRO_ACTIVATE:
            FuzzCheck(s.wnd != nullptr);
            f.activated = in.Bit();
            // Only a successful activation uses up the turn; counting a failed one would hide a
            // turn swallowed after it.
            if (f.activated) delivered = true;
            break;
        case WRO_MDI_ACTIVATE:
            FuzzCheck(s.wnd != nullptr && s.wnd != f.receiver);
            delivered = true;
            break;
        case WRO_SET_FOCUS:
            FuzzCheck(s.wnd != nullptr);
            break;
        case WRO_REPORT:
            FuzzCheck((s.wParam & 0xFFFF) == f.message);
            FuzzCheck((s.wParam >> 32) == 0);
            break;
        case WRO_POST: {
            // Never to no window: that would post to this thread and come back here.
            FuzzCheck(s.wnd != nullptr);
            FuzzCheck(s.msg == MsgMouseWheel || s.msg == MsgMouseHWheel);
            // The same message to the receiver would be a duplicate of the incoming one, which the
            // decision passes on instead.
            FuzzCheck(s.wnd != f.receiver || s.msg != f.message);
            const int16_t d = static_cast<int16_t>(s.wParam >> 16);
            const int16_t in16 = static_cast<int16_t>(static_cast<uint16_t>(f.delta));
            // A changed message means Shift made the wheel horizontal and negated the delta. For
            // -32768 the negation is 32768, which no int16_t can equal, so 32767 is accepted
            // there.
            FuzzCheck(s.msg == f.message ? d == in16
                                         : (d == -in16 || (in16 == -32768 && d == 32767)));
            delivered = true;
            break;
        }
        default:
            break;
        }
        f.have |= WheelRouteBit(s.op);
    }
    return 0;
}

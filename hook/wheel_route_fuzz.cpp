// Feeds arbitrary facts and answers (deltas, key words, flag words, class names, windows) to the
// wheel routing decision and checks that every turn ends, asks nothing twice and never swallows
// a turn that nobody received.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hook/wheel_flags.h"
#include "hook/wheel_route.h"

namespace {

struct Bytes {
    const uint8_t* p;
    size_t n;
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | U8();
        return v;
    }
    uint8_t U8() {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    bool Bit() { return U8() & 1; }
    // Windows from a small set, so that equalities between them happen often.
    WheelWnd Wnd() { return reinterpret_cast<WheelWnd>(static_cast<uintptr_t>(U8() % 6)); }
    void Class(WChar* out, int size, int* len) {
        int l = static_cast<int8_t>(U8());  // also negative and oversized lengths
        int fill = l < 0 ? 0 : (l < size ? l : size);
        for (int i = 0; i < fill; ++i) {
            static const char kAlpha[] = "ComboLBoxProgmanShell_TrayWnd-x";
            out[i] = static_cast<WChar>(kAlpha[U8() % (sizeof(kAlpha) - 1)]);
        }
        *len = l;
    }
};

void Check(bool ok) {
    if (!ok)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    WheelRouteFacts f;
    memset(&f, 0, sizeof f);
    f.message = in.Bit() ? MsgMouseWheel : MsgMouseHWheel;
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
    f.under = in.Wnd();
    f.underTop = in.Wnd();
    f.fore = in.Wnd();
    f.receiver = in.Wnd();

    bool delivered = false;  // some window got the turn or the activation used it
    for (int i = 0;; ++i) {
        Check(i < 20);
        WheelRouteStep s = WheelRouteNext(&f);
        if (s.op == WRO_PASS)
            break;
        if (s.op == WRO_SWALLOW) {
            Check(delivered);
            break;
        }
        Check(s.op <= WRO_POST);
        Check((f.have & WheelRouteBit(s.op)) == 0);
        switch (s.op) {
        case WRO_ASK_WOW64:
            f.underForeign = in.Bit();
            f.wow64Under = static_cast<int8_t>(in.U8()) % 3;
            f.wow64Self = static_cast<int8_t>(in.U8()) % 3;
            break;
        case WRO_ASK_RULE:
            f.ruleFlags = in.U32();
            f.ruleValue = in.U32();
            break;
        case WRO_ASK_PASS:
            f.pass = in.Wnd();
            f.passTop = in.Wnd();
            break;
        case WRO_ASK_ACT_CLASS:
            in.Class(f.actClass, WheelActClassSize, &f.actClassLen);
            in.Class(f.actTopClass, WheelActClassSize, &f.actTopClassLen);
            break;
        case WRO_ASK_HIT:
            f.hit = static_cast<int8_t>(in.U8());
            break;
        case WRO_ASK_MDI:
            f.mdiChild = in.Wnd();
            f.mdiWorkbook = in.Bit();
            f.mdiHoldsReceiver = in.Bit();
            f.mdiInFront = in.Bit();
            break;
        case WRO_ASK_MDI_ACTIVE:
            f.mdiActiveOk = in.Bit();
            f.mdiActive = in.Wnd();
            break;
        case WRO_ASK_RECV_MDI:
            f.receiverInMdi = in.Bit();
            break;
        case WRO_ASK_FOCUS:
            f.focus = in.Wnd();
            break;
        case WRO_ASK_DEST_CLASS:
            in.Class(f.recvClass, WheelDestClassSize, &f.recvClassLen);
            in.Class(f.destClass, WheelDestClassSize, &f.destClassLen);
            break;
        case WRO_ACTIVATE:
            Check(s.wnd != nullptr);
            f.activated = in.Bit();
            if (f.activated)
                delivered = true;
            break;
        case WRO_MDI_ACTIVATE:
            Check(s.wnd != nullptr && s.wnd != f.receiver);
            delivered = true;
            break;
        case WRO_SET_FOCUS:
            Check(s.wnd != nullptr);
            break;
        case WRO_REPORT:
            Check((s.wParam & 0xFFFF) == f.message);
            Check((s.wParam >> 32) == 0);
            break;
        case WRO_POST: {
            // Never to no window: that would post to this thread and come back here.
            Check(s.wnd != nullptr);
            Check(s.msg == MsgMouseWheel || s.msg == MsgMouseHWheel);
            Check(s.wnd != f.receiver || s.msg != f.message);
            const int16_t d = static_cast<int16_t>(s.wParam >> 16);
            const int16_t in16 = static_cast<int16_t>(static_cast<uint16_t>(f.delta));
            Check(s.msg == f.message ? d == in16 : (d == -in16 || (in16 == -32768 && d == 32767)));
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

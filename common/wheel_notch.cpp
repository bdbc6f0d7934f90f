/*
 * Drops a stale rest, adds the delta and splits the sum into whole notches and a new rest, all
 * kept in the caller's record.
 */
#include "common/wheel_notch.h"

#include "common/config.h"

uint32_t WheelTakeNotches(WheelNotchRest* r, WheelNotchTarget target, uint32_t kind, int32_t delta,
                          uint32_t time, uint32_t globalWheel) {
    const int32_t d = static_cast<int16_t>(static_cast<uint16_t>(delta));
    const uint32_t reset = (globalWheel & PreciseResetTime) >> 24;
    const uint32_t pauseMs = reset ? reset * 100 : WheelNotchPauseMs;
    // Unsigned subtraction keeps the pause right across a wrap of the tick count.
    if (r->target != target || r->kind != kind || (r->rest < 0) != (d < 0) ||
        time - r->time > pauseMs)
        r->rest = 0;
    r->target = target;
    r->kind = kind;
    r->time = time;
    const int32_t total = r->rest + d;
    const int32_t whole = total / WheelNotch; // truncates towards 0: the rest keeps the sign
    r->rest = total - whole * WheelNotch;
    const uint32_t notches = static_cast<uint32_t>(whole < 0 ? -whole : whole);
    // Notches above the bound are lost, not carried over: the rest is already reduced.
    return notches < WheelMaxNotches ? notches : WheelMaxNotches;
}

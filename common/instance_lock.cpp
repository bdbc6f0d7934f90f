#include "common/instance_lock.h"

HeldName DecideHeldName(bool existed, bool owned, bool answered, unsigned waitedMs,
                        unsigned boundMs) {
    // A running copy would still own it (an abandoned mutex comes to this start too).
    if (!existed || owned) return HeldName::First;
    if (answered) return HeldName::Second;
    // Owned but no window: a copy within its start-up, or a process that only holds the name.
    return waitedMs >= boundMs ? HeldName::First : HeldName::Look;
}

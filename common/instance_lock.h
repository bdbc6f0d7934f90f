#pragma once
// One running copy per desktop: what a start makes of its single-instance mutex. A running
// copy owns the mutex for its life and has a window that answers; another process may hold
// the name as well, and that alone must not stop a start. Portable: the Win32 side
// (instance_lock_win.h) gathers the facts and waits.

enum class HeldName {
    First,  // this start is the running copy
    Second, // another copy runs: hand over to it and end
    Look,   // look again for the running copy's window a little later
};

// `existed`: the name was there before this start; `owned`: this start owns the mutex now,
// so no running copy owned it; `answered`: a window of a running copy answered;
// `waitedMs`: how long this start has looked for one, bounded by `boundMs`.
HeldName DecideHeldName(bool existed, bool owned, bool answered, unsigned waitedMs,
                        unsigned boundMs);

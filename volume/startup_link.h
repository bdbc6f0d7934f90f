#pragma once
// Names of a Startup-folder shortcut, without the shell: where the file name of the target
// starts, what the shortcut is called, which directory it starts in.
#include "common/wchar16.h"

struct StartupLinkName {
    int nameStart; // first unit of the target's file name
    int nameEnd;   // end of the shortcut's base name: the extension's dot, or the end of the name
    int dirLength; // units of the target that form the working directory
};

// Splits a target path. False when it has no directory part or no file name.
bool StartupLinkSplit(const WChar* target, StartupLinkName* out);

// folder + '\' + base name + ".lnk" into out (cap units with the terminator). Returns the
// length, or 0 when it does not fit (nothing useful is left in out then).
int StartupLinkPath(const WChar* folder, const WChar* target, const StartupLinkName& name,
                    WChar* out, int cap);

// The search pattern folder + "\*.lnk" into out (cap units with the terminator). Returns its
// length, or 0 when the folder cannot hold it (no shortcut would fit there either).
int StartupLinkPattern(const WChar* folder, WChar* out, int cap);

// Whether a file name found in the folder is a shortcut name: longer than ".lnk" and ending in
// it, in any letter case.
bool StartupLinkIsLinkName(const WChar* name);

#pragma once
// What the hotkeys ask of the volume back-end, the tray icon and the window effects. The
// module that owns those defines these functions.
#include <windows.h>

// Steps the volume by `step` on the back-end's `scale` (the volume hotkeys).
void VolumeStep(int step, int scale);
// Sets (0, 1) or toggles (-1) the mute state.
void VolumeMute(int mode);
// Shows priority level -2 ... 3 on the tray icon for 2 seconds, then the normal icon again.
void ShowPriorityPicture(HWND mainWnd, int level);
// Makes the window click-through and translucent, or ends that again.
void ToggleClickThrough(HWND wnd);

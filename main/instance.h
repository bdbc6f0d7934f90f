#pragma once
// What a second start of the main program does, decided from its argument string.

// The control code a second start posts to the running copy, or -1 for a silent start that
// posts nothing and makes no sound. Only the first two characters count, and case matters:
// "-s" silent, "-i" KNM_RESETICON, anything else (none, "-x", "s", "-S") KNM_SHOW.
int SecondStartCode(const char* args);

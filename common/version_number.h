#pragma once
// The suite's version numbers, read by the resources of the four binaries, by CMake and by the
// release script. The volume DLL keeps a version of its own: its interface has not changed.
#define KELO_VERSION_LIST 1, 73, 0, 1
#define KELO_VERSION_TEXT "1.73.0.1"
#define KELO_VOLUME_VERSION_LIST 1, 72, 0, 1
#define KELO_VOLUME_VERSION_TEXT "1.72.0.1"

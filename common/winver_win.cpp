// The system's version, in a file of its own: the hook DLL needs it without the version
// resource reader.
#include <windows.h>

#include "common/version.h"

int GetWinVersion(unsigned long* platformId, unsigned long* major) {
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info; // 276
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL ok = GetVersionExW(&info);
#pragma GCC diagnostic pop
    if (!ok) return 0;
    if (platformId) *platformId = info.dwPlatformId;
    if (major) *major = info.dwMajorVersion;
    return 1;
}

#pragma once
// The running system's version and the version resource of a module (Win32 side only).
// version.dll is bound at first use; every function returns 0 when that is not possible and
// then leaves the caller's outputs untouched.
#include "common/wchar16.h"

// GetVersionExW: platform id and major version through the non-null pointers; 1 or 0.
int GetWinVersion(unsigned long* platformId, unsigned long* major);
// File version of the module at `path` (null or empty: the running program): returns
// dwFileVersionMS and stores dwFileVersionLS through `low` when it is non-null; 0 on failure.
unsigned long GetFileVersionNumber(const WChar* path, unsigned long* low);
// "ProductName", then for each non-null separator the separator and "ProductVersion",
// "LegalCopyright" or "Comments" (a missing value adds nothing, not even its separator).
// With a buffer returns the characters written (always terminated); with a null buffer the
// space needed. 0 on failure. A null or empty path means the running program.
int GetVersionText(const WChar* path, WChar* buf, int size, const WChar* versionSep,
                   const WChar* legalSep, const WChar* commentsSep);

// The shortcut in the user's Startup folder that starts a program at logon, read and written
// through the shell-link object.
#include <shlobj.h>

#include "volume/coreaudio_win.h"
#include "volume/sndctl64.h"
#include "volume/startup_link.h"

namespace {

constexpr int kMaxPath = 260;

// The per-user Startup folder; it is not created when missing.
int StartupFolder(WCHAR* folder) {
    folder[0] = 0;
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, FALSE)) return 0;
    return lstrlenW(folder);
}

bool CreateLink(IShellLinkW** link, IPersistFile** file) {
    *link = nullptr;
    *file = nullptr;
    if (FAILED(CoCreateInstance(vol_ids::kShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                vol_ids::kIShellLinkW, reinterpret_cast<void**>(link))) ||
        !*link) {
        *link = nullptr;
        return false;
    }
    if (FAILED((*link)->QueryInterface(vol_ids::kIPersistFile, reinterpret_cast<void**>(file))) ||
        !*file) {
        *file = nullptr;
        (*link)->Release();
        *link = nullptr;
        return false;
    }
    return true;
}

} // namespace

extern "C" {

int WINAPI GetStartupLink(LPCWSTR target, LPWSTR linkPath, int size, int* count) {
    if (!target) return 0;
    WCHAR folder[kMaxPath];
    int folderLength = StartupFolder(folder);
    if (folderLength == 0) return 0;
    WCHAR pattern[kMaxPath];
    if (!StartupLinkPattern(folder, pattern, kMaxPath)) return 0;

    IShellLinkW* link;
    IPersistFile* file;
    if (!CreateLink(&link, &file)) return 0;

    int result = 0;
    int found = 0;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(pattern, &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (!StartupLinkIsLinkName(fd.cFileName)) continue;
            int nameLength = lstrlenW(fd.cFileName);
            if (folderLength + 2 + nameLength >= kMaxPath) continue;
            WCHAR path[kMaxPath];
            lstrcpyW(path, folder);
            lstrcatW(path, L"\\");
            lstrcatW(path, fd.cFileName);
            if (FAILED(file->Load(path, STGM_READ))) continue;
            WCHAR linkTarget[kMaxPath];
            WIN32_FIND_DATAW targetData;
            // S_FALSE: the shortcut points to something that is not a file.
            if (link->GetPath(linkTarget, kMaxPath, &targetData, SLGP_UNCPRIORITY) != S_OK)
                continue;
            if (lstrcmpiW(linkTarget, target) != 0) continue;
            if (found == 0) {
                int pathLength = lstrlenW(path);
                if (linkPath && size > 0) {
                    lstrcpynW(linkPath, path, size);
                    result = lstrlenW(linkPath);
                } else {
                    // No room to copy: report the size a buffer needs, as without one.
                    result = pathLength + 1;
                }
            }
            ++found;
        } while (FindNextFileW(find, &fd));
        FindClose(find);
    }
    file->Release();
    link->Release();
    if (count) *count = found;
    return result;
}

int WINAPI CreateStartupLink(LPCWSTR target, LPCWSTR arguments, LPCWSTR description) {
    StartupLinkName name;
    if (!StartupLinkSplit(target, &name)) return 0;
    if (name.dirLength >= kMaxPath) return 0;
    WCHAR directory[kMaxPath];
    lstrcpynW(directory, target, name.dirLength + 1);

    WCHAR folder[kMaxPath];
    if (StartupFolder(folder) == 0) return 0;
    WCHAR path[kMaxPath];
    if (StartupLinkPath(folder, target, name, path, kMaxPath) == 0) return 0;
    // Never replace a file of that name, whatever it points to.
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) return 0;

    IShellLinkW* link;
    IPersistFile* file;
    if (!CreateLink(&link, &file)) return 0;
    // A shortcut that lacks its target or directory is not saved.
    HRESULT hr = link->SetPath(target);
    if (SUCCEEDED(hr)) hr = link->SetWorkingDirectory(directory);
    if (SUCCEEDED(hr) && arguments) hr = link->SetArguments(arguments);
    if (SUCCEEDED(hr) && description) hr = link->SetDescription(description);
    if (SUCCEEDED(hr)) hr = file->Save(path, TRUE);
    file->Release();
    link->Release();
    return SUCCEEDED(hr) ? 1 : 0;
}

} // extern "C"

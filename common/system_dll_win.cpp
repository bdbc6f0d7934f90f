/*
 * Loads libraries by full system-folder path and looks up functions in them by name at run time.
 * The mixer table and the random generator both go through LoadSystemLibrary and keep their
 * outcome in function statics, so one failed attempt is final for the process.
 */
#include "common/system_dll.h"

#include "common/strutil.h"

HMODULE LoadSystemLibrary(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    const int len = StringLengthW(name);
    // Room for the folder, a backslash, the name and the terminator: 19 + 1 + 9 + 1 = 30 for
    // C:\Windows\system32 and winmm.dll. A folder too long for the buffer returns its needed size
    // and fails here too.
    if (n == 0 || n + 1 + len + 1 > MAX_PATH) return nullptr;
    path[n] = L'\\';
    CopyStringN(path + n + 1, name, len + 1);
    return LoadLibraryW(path);
}

bool BindProcs(HMODULE module, const ProcSlot* slots, int count) {
    for (int i = 0; i < count; ++i) {
        FARPROC proc = GetProcAddress(module, slots[i].name);
        if (!proc) return false;
        // Copied as bytes because the slots point at function pointers of different types.
        CopyMemory(slots[i].target, &proc, sizeof proc);
    }
    return true;
}

void RestrictLibrarySearch() {
    SetDllDirectoryW(L"");
    using SetDirs = BOOL(WINAPI*)(DWORD);
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll"))
        if (auto set = reinterpret_cast<SetDirs>(
                reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories"))))
            set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

uint32_t RandomWord() {
    using GenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
    static GenRandom gen;
    static bool tried;
    static uint64_t previous;
    if (!tried) {
        tried = true;
        if (HMODULE advapi = LoadSystemLibrary(L"advapi32.dll"))
            gen = reinterpret_cast<GenRandom>(
                reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")));
    }
    uint32_t word = 0;
    if (gen && gen(&word, sizeof word)) return word;
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    uint64_t x = previous + static_cast<uint64_t>(t.QuadPart) +
                 (uint64_t{GetCurrentProcessId()} << 32) + reinterpret_cast<uintptr_t>(&t);
    // The process id sits in the upper half; without this shift it would never reach the 32 bits
    // returned.
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    previous = x;
    return static_cast<uint32_t>(x);
}

const MixerApi* BindMixerApi() {
    static MixerApi api;
    static int state; // 0 not tried, 1 bound, -1 failed
    if (state) return state > 0 ? &api : nullptr;
    // Set before the attempt, so both failure exits leave later calls returning null, even with
    // some slots filled.
    state = -1;
    HMODULE winmm = LoadSystemLibrary(L"winmm.dll");
    if (!winmm) return nullptr;
    static const ProcSlot slots[] = {
        {"mixerGetNumDevs", &api.getNumDevs},
        {"mixerGetDevCapsW", &api.getDevCaps},
        {"mixerOpen", &api.open},
        {"mixerClose", &api.close},
        {"mixerGetLineInfoW", &api.getLineInfo},
        {"mixerGetLineControlsW", &api.getLineControls},
        {"mixerGetControlDetailsW", &api.getControlDetails},
        {"mixerSetControlDetails", &api.setControlDetails},
    };
    if (!BindProcs(winmm, slots, sizeof slots / sizeof slots[0])) {
        FreeLibrary(winmm);
        return nullptr;
    }
    state = 1;
    return &api;
}

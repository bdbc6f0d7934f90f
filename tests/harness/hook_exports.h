#pragma once
// The hook DLL's exports, bound by name from a file as the main program binds them, for tests
// that drive the DLL themselves.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace harness {

struct HookExports {
    HMODULE module = nullptr;
    uint32_t (*SetHookFlag)(uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
    int (*SetHookGetMsg)(HWND, UINT, DWORD) = nullptr;
    int (*UnHookGetMsg)() = nullptr;
    int (*SetHookCallWnd)(HWND, UINT, DWORD) = nullptr;
    int (*UnHookCallWnd)() = nullptr;
    int (*SetHookMouse)(HWND, UINT, DWORD) = nullptr;
    int (*UnHookMouse)() = nullptr;
    uint32_t (*SetHookHotkey)(const uint32_t*) = nullptr;
    int (*SetHookDebug)(HWND, uint32_t, DWORD) = nullptr;
    int (*UnHookDebug)() = nullptr;
    int (*SetHookLLMouse)(HWND, UINT, const void*, DWORD) = nullptr;
    int (*UnHookLLMouse)() = nullptr;
    int (*GetWndModuleNameW)(HWND, wchar_t*, int) = nullptr;
    int (*GetWndModuleNameA)(HWND, char*, int) = nullptr;
    int (*GetDllCount)(LONG*, LONG*) = nullptr;
    void (*SetRuleImageKeys)(uint32_t, uint32_t) = nullptr;

    // Loads the DLL at `path` and binds every export by its undecorated name; false when the
    // DLL or any export is missing.
    bool Load(const std::wstring& path) {
        module = LoadLibraryW(path.c_str());
        return module && Bind("SetHookFlag", SetHookFlag) && Bind("SetHookGetMsg", SetHookGetMsg) &&
               Bind("UnHookGetMsg", UnHookGetMsg) && Bind("SetHookCallWnd", SetHookCallWnd) &&
               Bind("UnHookCallWnd", UnHookCallWnd) && Bind("SetHookMouse", SetHookMouse) &&
               Bind("UnHookMouse", UnHookMouse) && Bind("SetHookHotkey", SetHookHotkey) &&
               Bind("SetHookDebug", SetHookDebug) && Bind("UnHookDebug", UnHookDebug) &&
               Bind("SetHookLLMouse", SetHookLLMouse) && Bind("UnHookLLMouse", UnHookLLMouse) &&
               Bind("GetWndModuleNameW", GetWndModuleNameW) &&
               Bind("GetWndModuleNameA", GetWndModuleNameA) && Bind("GetDllCount", GetDllCount) &&
               Bind("SetRuleImageKeys", SetRuleImageKeys);
    }
    void Free() {
        if (module) FreeLibrary(module);
        *this = HookExports();
    }

  private:
    template <class F> bool Bind(const char* name, F& out) {
        FARPROC p = GetProcAddress(module, name);
        std::memcpy(&out, &p, sizeof p);
        return p != nullptr;
    }
};

// The start of a loaded module's section of that name (".shared": the DLL's shared data), or
// null; what any process that maps the DLL can reach.
inline void* SectionOf(HMODULE module, const char* name) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_SECTION_HEADER* sec = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i)
        if (!std::strncmp(reinterpret_cast<const char*>(sec[i].Name), name, 8))
            return base + sec[i].VirtualAddress;
    return nullptr;
}

} // namespace harness

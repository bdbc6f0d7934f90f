#include "main/hook_binding_win.h"
#include <cstring>
#include "common/version.h"
#include "common/wndutil.h"

namespace {

enum BindRule : uint8_t {
    Required,
    Optional,
    // Looked up only when the export before it exists.
    AfterPrevious,
};

struct ExportSlot {
    const char* name;
    size_t offset;
    BindRule rule;
};

#define SLOT(name, rule)                                                                           \
    { #name, offsetof(HookDll, name), rule }
// In the order they are bound.
const ExportSlot kExports[] = {
    SLOT(SetHookFlag, Required),       SLOT(SetHookGetMsg, Required),
    SLOT(UnHookGetMsg, Required),      SLOT(SetHookCallWnd, Required),
    SLOT(UnHookCallWnd, Required),     SLOT(SetHookMouse, Required),
    SLOT(UnHookMouse, Required),       SLOT(SetHookHotkey, Required),
    SLOT(SetHookDebug, Optional),      SLOT(UnHookDebug, AfterPrevious),
    SLOT(SetHookLLMouse, Optional),    SLOT(UnHookLLMouse, AfterPrevious),
    SLOT(GetHookBeat, Optional),       SLOT(RenewHook, AfterPrevious),
    SLOT(SetRuleImageKeys, Optional),  SLOT(GetHookInput, Optional),
    SLOT(TakeLLMouseReport, Optional),
};
#undef SLOT

int NoModuleName(HWND, wchar_t*, int) {
    return 0;
}

int OwnModuleName(HWND wnd, wchar_t* buffer, int size) {
    return GetWndProcessPathW(wnd, buffer, size);
}

} // namespace

HMODULE LoadHookDll(DWORD platformId, DWORD osMajor, HookDll* dll, uint32_t* version) {
    *dll = {};
    if (platformId <= 1) return nullptr;
    // By its full path beside the program: a copy of another folder that is already mapped
    // into this process (a hook of another copy of the program maps it) would win the search
    // by name.
    static const wchar_t kName[] = L"KHookW64.dll";
    wchar_t own[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, own, MAX_PATH);
    while (n > 0 && own[n - 1] != L'\\')
        --n;
    if (n == 0 || n + sizeof kName / sizeof kName[0] > MAX_PATH) return nullptr;
    std::memcpy(own + n, kName, sizeof kName);
    HMODULE module = LoadLibraryW(own);
    if (!module) return nullptr;
    if (version) {
        // The version of the copy that was actually loaded, wherever the search found it.
        wchar_t path[MAX_PATH];
        DWORD len = GetModuleFileNameW(module, path, MAX_PATH);
        DWORD low = 0;
        *version = (len && len < MAX_PATH) ? GetFileVersionNumber(path, &low) : 0;
    }
    FARPROC previous = nullptr;
    for (const ExportSlot& slot : kExports) {
        FARPROC proc = nullptr;
        if (slot.rule != AfterPrevious || previous) proc = GetProcAddress(module, slot.name);
        if (!proc && slot.rule == Required) {
            FreeLibrary(module);
            *dll = {};
            return nullptr;
        }
        std::memcpy(reinterpret_cast<char*>(dll) + slot.offset, &proc, sizeof proc);
        previous = proc;
    }
    if (osMajor < 5) {
        FARPROC query = GetProcAddress(module, "GetWndModuleNameW");
        dll->GetWndModuleName = NoModuleName;
        if (query) std::memcpy(&dll->GetWndModuleName, &query, sizeof query);
    } else {
        dll->GetWndModuleName = OwnModuleName;
    }
    dll->module = module;
    return module;
}

// The module-name question of both protocols. The atom protocol numbers its questions: the
// posted WM_NULL carries the number, the answer comes back with it, and an answer to an
// earlier question (one that came after its asker gave up) is deleted instead of returned.
#include "hook/module_query_win.h"

#include "common/system_dll.h"
#include "hook/hook_shared_win.h"
#include "hook/module_query.h"

namespace {

constexpr DWORD kQueryTimeoutMs = 200;
// wParam of the question's WM_NULL, so that other WM_NULL messages are not taken for one.
constexpr WPARAM kQueryMarker = 0x4B4D;

void DropAnswer(LONG answer) {
    if (answer & 0xFFFF) GlobalDeleteAtom(static_cast<ATOM>(answer & 0xFFFF));
}

LRESULT CALLBACK ModuleQueryHookProc(int code, WPARAM removal, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && msg && msg->message == WM_NULL && msg->wParam == kQueryMarker &&
        ModuleQuestionNumber(static_cast<uint64_t>(msg->lParam)) ==
            static_cast<uint32_t>(g_area.moduleQuerySeq)) {
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        if (n && n < MAX_PATH) {
            const ATOM atom = GlobalAddAtomW(path);
            const LONG answer = static_cast<LONG>(
                ModuleAnswerWord(ModuleQuestionNumber(static_cast<uint64_t>(msg->lParam)), atom));
            // A slot that is taken holds another answer: this one is not needed.
            if (atom && InterlockedCompareExchange(&g_area.moduleQueryAtom, answer, 0) != 0)
                GlobalDeleteAtom(atom);
        }
        WChar name[kModuleEventNameSize];
        ModuleEventName(ModuleQuestionNonce(static_cast<uint64_t>(msg->lParam)), name);
        if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
            SetEvent(event);
            CloseHandle(event);
        }
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

// Asks the window's thread for its program file. Returns the atom of the answer (the caller
// reads and deletes it), 0 on failure.
ATOM QueryModuleAtom(HWND wnd, DWORD thread) {
    DropAnswer(InterlockedExchange(&g_area.moduleQueryAtom, 0));
    const uint32_t question = ModuleNextQuestion(static_cast<uint32_t>(g_area.moduleQuerySeq));
    g_area.moduleQuerySeq = static_cast<LONG>(question);
    // A name that exists already was made by someone else, who could signal it at will.
    WChar name[kModuleEventNameSize];
    const uint32_t nonce = RandomWord();
    ModuleEventName(nonce, name);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name);
    if (!event) return 0;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(event);
        return 0;
    }
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, ModuleQueryHookProc, g_local.module, thread);
    if (!hook) {
        CloseHandle(event);
        return 0;
    }
    g_area.moduleQueryHook = hook;
    PostMessageW(wnd, WM_NULL, kQueryMarker,
                 static_cast<LPARAM>(ModuleQuestionParam(question, nonce)));
    const DWORD r = WaitForSingleObject(event, kQueryTimeoutMs);
    CloseHandle(event);
    UnhookWindowsHookEx(hook);
    g_area.moduleQueryHook = nullptr;
    const LONG answer = InterlockedExchange(&g_area.moduleQueryAtom, 0);
    const ATOM atom = ModuleAnswerFor(static_cast<uint32_t>(answer), question);
    if (r != WAIT_OBJECT_0 || !atom) {
        DropAnswer(answer);
        return 0;
    }
    return atom;
}

// The window's thread, or 0 when the window is gone or another query runs on the desktop.
DWORD QueryThread(HWND wnd, bool* own) {
    if (g_area.moduleQueryHook) return 0;
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(wnd, &pid);
    *own = pid == GetCurrentProcessId();
    return thread;
}

} // namespace

int QueryModuleByMessage(HWND wnd, char* buffer, int max, UINT timeoutMs) {
    DWORD pid = 0;
    if (!GetWindowThreadProcessId(wnd, &pid)) return 0;
    WChar name[kModuleAnswerNameSize];
    ModuleAnswerName(pid, name);
    HANDLE map = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    kModuleAnswerSize, name);
    if (!map) return 0;
    // A block that exists already was made by someone else, who could write any answer into it.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(map);
        return 0;
    }
    int result = 0;
    if (char* view =
            static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, kModuleAnswerSize))) {
        view[0] = 0;
        DWORD_PTR ignored = 0;
        if (SendMessageTimeoutW(wnd, g_local.getModuleMsg, pid & 0xFFFF, kModuleAnswerSize,
                                SMTO_ABORTIFHUNG, timeoutMs, &ignored)) {
            const size_t len = ModuleAnswerLength(view, kModuleAnswerSize);
            result = static_cast<int>(
                ModuleAnswerCopy(view, len, buffer, max > 0 ? static_cast<size_t>(max) : 0));
        }
        UnmapViewOfFile(view);
    }
    CloseHandle(map);
    return result;
}

int AnswerModuleQuery(WPARAM pidWord, LPARAM size) {
    const size_t n = ModuleAnswerWriteSize(static_cast<uint64_t>(size));
    if (!n || pidWord != (GetCurrentProcessId() & 0xFFFF)) return 0;
    WChar name[kModuleAnswerNameSize];
    ModuleAnswerName(static_cast<uint32_t>(pidWord), name);
    HANDLE map = OpenFileMappingW(FILE_MAP_WRITE, FALSE, name);
    if (!map) return 0;
    int written = 0;
    // Mapping n bytes fails when the block is smaller: nothing is written past it.
    if (char* view = static_cast<char*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, n))) {
        written = static_cast<int>(GetModuleFileNameA(nullptr, view, static_cast<DWORD>(n)));
        view[n - 1] = 0;
        UnmapViewOfFile(view);
    }
    CloseHandle(map);
    return written;
}

extern "C" {

int GetWndModuleNameW(HWND wnd, wchar_t* buffer, int size) {
    bool own = false;
    DWORD thread = QueryThread(wnd, &own);
    if (!thread) return 0;
    if (own)
        return buffer && size > 0 ? static_cast<int>(GetModuleFileNameW(nullptr, buffer, size)) : 0;
    ATOM atom = QueryModuleAtom(wnd, thread);
    if (!atom) return 0;
    int n = buffer && size > 0 ? static_cast<int>(GlobalGetAtomNameW(atom, buffer, size)) : 0;
    GlobalDeleteAtom(atom);
    return n;
}

int GetWndModuleNameA(HWND wnd, char* buffer, int size) {
    bool own = false;
    DWORD thread = QueryThread(wnd, &own);
    if (!thread) return 0;
    if (own)
        return buffer && size > 0 ? static_cast<int>(GetModuleFileNameA(nullptr, buffer, size)) : 0;
    ATOM atom = QueryModuleAtom(wnd, thread);
    if (!atom) return 0;
    int n = buffer && size > 0 ? static_cast<int>(GlobalGetAtomNameA(atom, buffer, size)) : 0;
    GlobalDeleteAtom(atom);
    return n;
}

} // extern "C"

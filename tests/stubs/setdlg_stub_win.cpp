// Stands in for the settings program in end-to-end tests: appends its command line and working
// directory as one line to "setdlg-runs.txt" beside itself, then ends.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t log[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, log, MAX_PATH);
    while (n > 0 && log[n - 1] != L'\\')
        --n;
    lstrcpyW(log + n, L"setdlg-runs.txt");
    wchar_t line[2 * MAX_PATH + 8];
    lstrcpynW(line, GetCommandLineW(), MAX_PATH);
    lstrcatW(line, L"|");
    GetCurrentDirectoryW(MAX_PATH, line + lstrlenW(line));
    lstrcatW(line, L"\r\n");
    char bytes[4 * sizeof line];
    int len = WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, sizeof bytes, nullptr, nullptr);
    HANDLE f = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(f, bytes, len > 0 ? len - 1 : 0, &written, nullptr);
        CloseHandle(f);
    }
    return 0;
}

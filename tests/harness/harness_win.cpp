// The test side of the harness: processes, folders, the probe's commands and log, input.
#include "tests/harness/harness.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace harness {

using namespace probe;

// ---- reports -------------------------------------------------------------------------------

namespace {

// Guards g_lastReport and keeps the stderr lines of two threads from mixing, since Report() prints
// while it still holds the lock.
std::mutex g_reportLock;
// Made by the first Report() and not freed, so it still exists when TerminateAll() runs as an exit
// handler and reports a program that had to be terminated.
std::string* g_lastReport;

// Converts UTF-16 to UTF-8 in two passes: the first call measures, the second fills a string of
// that size. The length is passed explicitly, so no terminator is counted, and an empty input
// gives n = 0 and an empty result.
std::string Narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &out[0], n, nullptr,
                            nullptr);
    return out;
}

} // namespace

void Report(const char* fmt, ...) {
    // Formatting happens before the lock is taken. A text longer than 2047 bytes is cut by
    // vsnprintf, which still terminates it.
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::lock_guard<std::mutex> lock(g_reportLock);
    if (!g_lastReport) g_lastReport = new std::string;
    *g_lastReport = buf;
    fprintf(stderr, "harness: %s\n", buf);
    // Pushes the line out now, so that it is not lost if the test process dies right after.
    fflush(stderr);
}

// Returns a copy made under the lock, so a later Report() from another thread cannot change what
// the caller holds. Before the first report it is empty.
std::string LastReport() {
    std::lock_guard<std::mutex> lock(g_reportLock);
    return g_lastReport ? *g_lastReport : std::string();
}

std::string ErrorText(DWORD error) {
    // English text where the system has it, in UTF-8 like the rest of the log.
    wchar_t text[256] = L"";
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, 256, nullptr);
    // No English message for this code: language 0 lets the system search its own order of
    // languages instead.
    if (!n)
        n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           error, 0, text, 256, nullptr);
    // System messages end in a line break, which would tear the report line apart. "Access is
    // denied." plus CR LF loses both characters here, and n stays the length of what is left.
    while (n && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L' '))
        text[--n] = 0;
    char out[640];
    snprintf(out, sizeof out, "error %lu (%s)", error,
             n ? Narrow(std::wstring(text, n)).c_str() : "no text");
    return out;
}

// ---- paths and folders ---------------------------------------------------------------------

std::wstring BinDir() {
    wchar_t buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    // Built from the returned length. The substr below keeps the separator itself, so a file name
    // can be appended directly, as BinPath() does.
    std::wstring p(buf, n);
    size_t slash = p.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

std::wstring BinPath(const wchar_t* name) {
    return BinDir() + name;
}

namespace {

// Deletes what it can and ignores failures: a file in use stays, and then RemoveDirectoryW fails
// too because the folder is not empty. Callers that care must look whether the folder is gone. dir
// has to end in a backslash, because "*" and the entry names are appended to it as they are.
void DeleteTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((dir + L"*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(full + L"\\");
            } else {
                // DeleteFileW refuses a read-only file, so the attribute is taken off first.
                SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(f, &fd));
        // The search must be closed before RemoveDirectoryW, since an open search handle keeps the
        // folder in use.
        FindClose(f);
    }
    RemoveDirectoryW(dir.c_str());
}

} // namespace

namespace {

// Folders of earlier tests that could not be deleted at their end (a hook DLL stays mapped in
// other processes for a while after its last user ended) are deleted by a later test.
void SweepOldTestDirs(const std::wstring& tmp) {
    // The dash after the process id belongs to the prefix: process 12 must not take "kelo-123-1"
    // for one of its own folders. Folders with the own prefix are skipped because other TestDir
    // objects of this process may be using them.
    wchar_t own[32];
    swprintf(own, 32, L"kelo-%lu-", GetCurrentProcessId());
    WIN32_FIND_DATAW fd;
    HANDLE f = FindFirstFileW((tmp + L"kelo-*").c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE) return;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            wcsncmp(fd.cFileName, own, wcslen(own)) != 0)
            DeleteTree(tmp + fd.cFileName + L"\\");
    } while (FindNextFileW(f, &fd));
    FindClose(f);
}

} // namespace

TestDir::TestDir() {
    static LONG counter = 0;
    wchar_t tmp[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, tmp);
    if (!n) return;
    static LONG swept = 0;
    // The exchange returns 0 to the first caller alone, so the sweep runs once per process even
    // when two threads make their first TestDir together.
    if (InterlockedExchange(&swept, 1) == 0) SweepOldTestDirs(std::wstring(tmp, n));
    // CreateDirectoryW fails when the name is taken, for instance by a leftover of an earlier
    // process with the same id. The counter is shared by all TestDir objects and grows with each
    // attempt, so process 4242 tries "kelo-4242-1", then "kelo-4242-2" and so on. If no attempt
    // succeeds, path_ stays empty and ok() is false.
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[64];
        swprintf(name, 64, L"kelo-%lu-%ld\\", GetCurrentProcessId(),
                 InterlockedIncrement(&counter));
        std::wstring p = std::wstring(tmp, n) + name;
        if (CreateDirectoryW(p.c_str(), nullptr)) {
            path_ = p;
            return;
        }
    }
}

TestDir::~TestDir() {
    if (path_.empty()) return;
    // A program that just ended may hold its file for a moment longer; a hook DLL stays mapped
    // in other processes for seconds: what is left is deleted by a later test.
    WaitUntil(
        [&] {
            // Each poll repeats the whole delete, so files released in the meantime go too. The
            // wait ends early once the attributes of the folder can no longer be read, which means
            // it is gone.
            DeleteTree(path_);
            return GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
        },
        200);
}

std::wstring TestDir::File(const wchar_t* name) const {
    return path_ + name;
}

bool TestDir::Copy(const wchar_t* binName, const wchar_t* as) const {
    // The last argument FALSE lets the copy replace a file already there, so a test can put
    // another binary under the same name.
    return ok() && CopyFileW(BinPath(binName).c_str(), File(as ? as : binName).c_str(), FALSE);
}

bool TestDir::Write(const wchar_t* name, const std::string& bytes) const {
    HANDLE f = CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(f);
    // A short write counts as a failure, not just an error return.
    return ok && done == bytes.size();
}

std::string TestDir::Read(const wchar_t* name) const {
    // Sharing for read and write lets a test read a file, such as a log, that a running program
    // still holds open for writing.
    HANDLE f = CreateFileW(File(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::string();
    std::string out;
    char buf[4096];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with got = 0, which ends the loop just as an error
    // does. What was read before an error is still returned.
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got)
        out.append(buf, got);
    CloseHandle(f);
    return out;
}

// ---- processes -----------------------------------------------------------------------------

namespace {

// Guards the list behind g_procs. It is held for short list work only; TerminateAll() takes the
// entries out under it and does its long waits without it.
std::mutex g_procLock;
// One started process, kept apart from its Process object. The duplicate handle stays valid after
// the Process has closed its own, and as long as it is open the system does not give the pid to
// another process, so an exit command posted by pid reaches the right program.
struct Tracked {
    HANDLE process; // a duplicate of the started process's handle
    DWORD pid;
    bool exitCommand; // a main program: ended by its exit command first
};
// Created by the first Track() and left allocated, so the exit handler can still use it during
// shutdown.
std::vector<Tracked>* g_procs;
// The handle is left open on purpose: when the test process ends, however it ends, the system
// closes it, and that kills what is still in the job.
HANDLE g_job;

// Posts the exit command to the main dialog of a running main program.
bool PostExitCommand(DWORD pid) {
    // The loop posts first and ORs in the old value second, so a further matching dialog gets the
    // command even after one post succeeded. The result is false when no such dialog exists, for
    // example early in start-up; callers then terminate the process. Nothing here waits for the
    // end.
    bool posted = false;
    // The main dialog is the one without an owner; message boxes and the about window may exist.
    for (HWND h : WindowsOfProcess(pid))
        if (ClassOf(h) == L"#32770" && !GetWindow(h, GW_OWNER))
            posted = PostMessageW(h, WM_COMMAND, MAKEWPARAM(1045, BN_CLICKED), 0) || posted;
    return posted;
}

// Registers a process for the clean-up at exit and puts it into the job. Callers create the
// process suspended and resume it after this call, so that whatever it starts in turn is born
// inside the job.
void Track(HANDLE process, DWORD pid) {
    std::lock_guard<std::mutex> lock(g_procLock);
    // The first process sets everything up: the list, the exit handler and the job. A test program
    // that starts nothing needs none of them.
    if (!g_procs) {
        g_procs = new std::vector<Tracked>;
        atexit(TerminateAll);
        // Ends everything this test started even if the test itself dies.
        g_job = CreateJobObjectW(nullptr, nullptr);
        if (g_job) {
            JOBOBJECT_EXTENDED_LIMIT_INFORMATION li = {};
            li.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
            SetInformationJobObject(g_job, JobObjectExtendedLimitInformation, &li, sizeof li);
        }
    }
    // Without a duplicate the process is missing from the list, but it is still put into the job
    // below and ends with that.
    HANDLE dup = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &dup, 0, FALSE,
                        DUPLICATE_SAME_ACCESS))
        g_procs->push_back({dup, pid, false});
    if (g_job && !AssignProcessToJobObject(g_job, process))
        Report("process %lu is not in the harness's job: %s", pid,
               ErrorText(GetLastError()).c_str());
}

// TerminateAll() works from the list and sees no Process objects, so the mark set by
// EndsByExitCommand() has to be repeated here.
void MarkExitCommand(DWORD pid) {
    std::lock_guard<std::mutex> lock(g_procLock);
    if (!g_procs) return;
    for (Tracked& t : *g_procs)
        if (t.pid == pid) t.exitCommand = true;
}

} // namespace

void TerminateAll() {
    std::vector<Tracked> procs;
    {
        // The entries are moved out under the lock and the lock is released before the waits,
        // which may take 10 s per program. A second call, such as the one at exit after an
        // explicit one, finds an empty list and closes no handle twice.
        std::lock_guard<std::mutex> lock(g_procLock);
        if (!g_procs) return;
        procs.swap(*g_procs);
    }
    // Main programs first, by their exit command: a terminated one leaves its hooks (and its copy
    // of the DLL) in every later process under Wine.
    for (const Tracked& t : procs)
        if (t.exitCommand && WaitForSingleObject(t.process, 0) == WAIT_TIMEOUT) {
            // Without a dialog there is nobody to take the command; such a program is ended below
            // with the rest.
            if (!PostExitCommand(t.pid)) continue;
            if (!WaitUntil([&] { return WaitForSingleObject(t.process, 0) != WAIT_TIMEOUT; },
                           10000))
                Report("main program %lu did not end by its exit command within 10 s: terminated",
                       t.pid);
        }
    // Also ends processes that the started programs started themselves, which are not in the list.
    // The job stays open, so processes started later can still join it.
    if (g_job) TerminateJobObject(g_job, 1);
    for (const Tracked& t : procs) {
        // Still running here means that the process did not get into the job or is slow to end.
        // The wait is bounded, so one stuck process cannot hold up the exit of the test.
        if (WaitForSingleObject(t.process, 0) == WAIT_TIMEOUT) {
            TerminateProcess(t.process, 1);
            WaitForSingleObject(t.process, 2000);
        }
        CloseHandle(t.process);
    }
}

Process::~Process() {
    // End() needs the process handle, so it has to come before Release() closes it.
    End();
    Release();
}

// Goes through the assignment: the members start out null, so its End() and Release() find nothing
// to do and just the transfer remains.
Process::Process(Process&& o) noexcept {
    *this = std::move(o);
}

Process& Process::operator=(Process&& o) noexcept {
    // Moving an object onto itself would otherwise end its own process. For two different objects
    // the process held so far is ended first, because after the transfer nothing in this object
    // refers to it.
    if (this != &o) {
        End();
        Release();
        process_ = o.process_;
        thread_ = o.thread_;
        pid_ = o.pid_;
        tid_ = o.tid_;
        exitCommand_ = o.exitCommand_;
        // Emptied, so that the destructor of the source neither ends the process nor closes the
        // handles a second time.
        o.process_ = o.thread_ = nullptr;
        o.pid_ = o.tid_ = 0;
        o.exitCommand_ = false;
    }
    return *this;
}

// Takes over both handles, which the resulting object closes. It does not register the process;
// StartProcess() has called Track() before.
Process Process::Adopt(HANDLE process, HANDLE thread, DWORD pid, DWORD tid) {
    Process p;
    p.process_ = process;
    p.thread_ = thread;
    p.pid_ = pid;
    p.tid_ = tid;
    return p;
}

bool Process::Wait(DWORD ms) const {
    // False for an empty Process too, not just on a time-out.
    return process_ && WaitForSingleObject(process_, ms) == WAIT_OBJECT_0;
}

bool Process::Running() const {
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

DWORD Process::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process_) GetExitCodeProcess(process_, &code);
    return code;
}

void Process::Terminate(UINT code) {
    if (Running()) {
        TerminateProcess(process_, code);
        // TerminateProcess only starts the end. The wait makes sure that, as a rule, the program's
        // files are released when the caller goes on to delete or replace them.
        WaitForSingleObject(process_, 5000);
    }
}

void Process::End(DWORD timeoutMs) {
    if (!Running()) return;
    // Falls through to Terminate() in two cases: no dialog took the command, or the time ran out.
    // The wait uses WaitUntil() so that this thread keeps answering messages the ending program
    // sends to its windows.
    if (exitCommand_ && PostExitCommand(pid_)) {
        if (WaitUntil([&] { return !Running(); }, timeoutMs)) return;
        Report("main program %lu did not end by its exit command within %lu ms: terminated", pid_,
               timeoutMs);
    }
    Terminate();
}

// Closing handles does not end the process. After a Release() without End() it runs on, but its
// entry in the harness's list and its place in the job remain, so it still ends with the test
// program.
void Process::Release() {
    if (process_) CloseHandle(process_);
    if (thread_) CloseHandle(thread_);
    process_ = thread_ = nullptr;
    pid_ = tid_ = 0;
    exitCommand_ = false;
}

bool Process::Resume() const {
    // ResumeThread returns the previous suspend count, and -1 as a DWORD on failure, so a result
    // of 0 (it was not suspended) is also a success.
    return thread_ && ResumeThread(thread_) != static_cast<DWORD>(-1);
}

Process StartProcess(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd,
                     DWORD flags, const wchar_t* desktop) {
    // The quotes keep a path with spaces together as the first argument of the program.
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!args.empty()) cmd += L" " + args;
    std::wstring dir = cwd;
    if (dir.empty()) {
        size_t slash = exe.find_last_of(L"\\/");
        if (slash != std::wstring::npos) dir = exe.substr(0, slash + 1);
    }
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    // lpDesktop is a pointer to writable text, hence the copy. It lives outside the loop because
    // si points to it in each attempt.
    std::wstring desk = desktop ? desktop : L"";
    if (desktop) si.lpDesktop = desk.data();
    PROCESS_INFORMATION pi = {};
    // Wine: now and then the new process ends inside its start-up, before its first instruction,
    // and CreateProcessW fails with ERROR_INTERNAL_ERROR within milliseconds (seen on a loaded
    // machine). That start alone is made again, and the log says so; any other error fails.
    for (int attempt = 1;; ++attempt) {
        // CreateProcessW may write into the command line, so each attempt gets a fresh, writable,
        // terminated copy.
        std::vector<wchar_t> line(cmd.begin(), cmd.end());
        line.push_back(0);
        // The process is created suspended even when the caller did not ask for it, so that
        // Track() can put it into the job before it runs its first instruction. It is resumed
        // afterwards unless the caller's own flags said suspended.
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE,
                           flags | CREATE_SUSPENDED, nullptr, dir.empty() ? nullptr : dir.c_str(),
                           &si, &pi))
            break;
        // Saved at once, because the calls that build the report would overwrite the last error.
        const DWORD error = GetLastError();
        Report("StartProcess: CreateProcessW of %s in %s failed: %s (the file %s)%s",
               Narrow(cmd).c_str(), Narrow(dir).c_str(), ErrorText(error).c_str(),
               GetFileAttributesW(exe.c_str()) == INVALID_FILE_ATTRIBUTES ? "is missing" : "exists",
               error == ERROR_INTERNAL_ERROR && attempt < 3 ? "; the start is made again" : "");
        // Attempts 1 and 2 may be followed by another one; the third failure, or any other error,
        // returns an empty Process whose ok() is false.
        if (error != ERROR_INTERNAL_ERROR || attempt >= 3) return Process();
    }
    Track(pi.hProcess, pi.dwProcessId);
    if (!(flags & CREATE_SUSPENDED) && ResumeThread(pi.hThread) == static_cast<DWORD>(-1))
        Report("StartProcess: ResumeThread of %s (pid %lu) failed: %s", Narrow(exe).c_str(),
               pi.dwProcessId, ErrorText(GetLastError()).c_str());
    return Process::Adopt(pi.hProcess, pi.hThread, pi.dwProcessId, pi.dwThreadId);
}

namespace {

// Address of module!function inside process p (modules of the same file share their layout).
uintptr_t RemoteFunction(HANDLE p, const wchar_t* module, const char* function) {
    // The function is looked up in the test's own copy of the module, which is loaded if needed.
    // Only its distance from the module's base is carried over: with a local base of 0x10000 and
    // the function at 0x11230 the distance is 0x1230, and with a base of 0x7F0000 in the other
    // process the result is 0x7F1230.
    HMODULE local = GetModuleHandleW(module);
    if (!local) local = LoadLibraryW(module);
    FARPROC f = local ? GetProcAddress(local, function) : nullptr;
    if (!f) return 0;
    HMODULE mods[512];
    DWORD need = 0;
    if (!K32EnumProcessModules(p, mods, sizeof mods, &need)) return 0;
    // need is the size in bytes for all modules of the process and can exceed the array, so the
    // index is also held below the array's 512 entries.
    for (DWORD i = 0; i < need / sizeof(HMODULE) && i < 512; ++i) {
        // Compares base names without regard to case, so module has to be given as a file name,
        // not as a full path.
        wchar_t name[MAX_PATH];
        if (K32GetModuleBaseNameW(p, mods[i], name, MAX_PATH) &&
            CompareStringOrdinal(name, -1, module, -1, TRUE) == CSTR_EQUAL)
            return reinterpret_cast<uintptr_t>(mods[i]) +
                   (reinterpret_cast<uintptr_t>(f) - reinterpret_cast<uintptr_t>(local));
    }
    return 0;
}

} // namespace

CallCount RunCountingCalls(const std::wstring& exe, const std::wstring& args,
                           const std::wstring& cwd, const wchar_t* module, const char* function,
                           DWORD timeoutMs) {
    CallCount out;
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!args.empty()) cmd += L" " + args;
    std::vector<wchar_t> line(cmd.begin(), cmd.end());
    line.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // DEBUG_ONLY_THIS_PROCESS leaves the program's own children undebugged. The suspended start
    // gives Track() time to add it to the job. Unlike in StartProcess(), an empty cwd means the
    // current folder of the test.
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE,
                        DEBUG_ONLY_THIS_PROCESS | CREATE_SUSPENDED, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
        Report("RunCountingCalls: CreateProcessW of %s failed: %s", Narrow(cmd).c_str(),
               ErrorText(GetLastError()).c_str());
        return out;
    }
    Track(pi.hProcess, pi.dwProcessId);
    out.pid = pi.dwProcessId;
    out.tid = pi.dwThreadId;
    ResumeThread(pi.hThread);

    // State of the breakpoint: bp is its address, saved the original byte there, armed says that
    // the breakpoint byte is in place now, and found that it was set at least once. found with
    // armed false is the short time between a counted call and the single step that follows it.
    uintptr_t bp = 0;
    BYTE saved = 0;
    bool armed = false;
    bool found = false;
    ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        DEBUG_EVENT ev = {};
        // Waits for the time that is left, or just looks when none is. The thread that created the
        // process has to make these calls, since debug events go to that thread.
        if (!WaitForDebugEvent(&ev, now < end ? static_cast<DWORD>(end - now) : 0)) {
            // The first time-out terminates the program but keeps the loop going for up to 5 s,
            // because its exit arrives as a debug event that has to be continued like the others.
            // A second time-out gives up.
            if (!out.timedOut) {
                out.timedOut = true;
                TerminateProcess(pi.hProcess, 1);
                end = GetTickCount64() + 5000;
                continue;
            }
            break; // no exit event even after terminating
        }
        DWORD status = DBG_CONTINUE;
        switch (ev.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger owns the file handle delivered with this event and has to close it; the
            // same holds for each loaded DLL below. An open one would keep the file in use.
            if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_RECORD& er = ev.u.Exception.ExceptionRecord;
            uintptr_t at = reinterpret_cast<uintptr_t>(er.ExceptionAddress);
            if (er.ExceptionCode != EXCEPTION_BREAKPOINT) {
                // Exceptions of the program itself go back to its own handlers, as if no debugger
                // were there. The harness's own single step passes here too and has its status set
                // back further down.
                status = DBG_EXCEPTION_NOT_HANDLED;
            } else if (armed && at == bp) {
                // Count the call, then let the function run: restore it and re-execute the
                // instruction; a single step puts the breakpoint back for the next call.
                ++out.calls;
                SIZE_T n = 0;
                // Puts the original first byte back; the flush keeps the processor from running
                // the old one out of its instruction cache.
                WriteProcessMemory(pi.hProcess, reinterpret_cast<void*>(bp), &saved, 1, &n);
                FlushInstructionCache(pi.hProcess, reinterpret_cast<void*>(bp), 1);
                armed = false;
                HANDLE t =
                    OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, ev.dwThreadId);
                if (t) {
                    CONTEXT ctx = {};
                    ctx.ContextFlags = CONTEXT_CONTROL;
                    if (GetThreadContext(t, &ctx)) {
                        // After the one-byte breakpoint the instruction pointer stands one past
                        // it: with bp = 0x1000 it is 0x1001. Setting it back to bp makes the
                        // restored instruction run from its start.
                        ctx.Rip = bp;
                        // The trap flag: the processor raises EXCEPTION_SINGLE_STEP after one
                        // instruction, which is the moment to set the breakpoint again.
                        ctx.EFlags |= 0x100;
                        SetThreadContext(t, &ctx);
                    }
                    CloseHandle(t);
                }
            } else if (!found) {
                // The loader's breakpoint: the program's imports are mapped now.
                bp = RemoteFunction(pi.hProcess, module, function);
                SIZE_T n = 0;
                // The original byte is read before it is overwritten with 0xCC, the int3
                // instruction. If either step fails, found stays false.
                if (bp &&
                    ReadProcessMemory(pi.hProcess, reinterpret_cast<void*>(bp), &saved, 1, &n)) {
                    BYTE cc = 0xCC;
                    armed = WriteProcessMemory(pi.hProcess, reinterpret_cast<void*>(bp), &cc, 1,
                                               &n) != 0;
                    FlushInstructionCache(pi.hProcess, reinterpret_cast<void*>(bp), 1);
                    found = armed;
                }
                // Without the function there is nothing to count, so the program is ended here.
                // The loop goes on to its exit event and the result has ok false.
                if (!found) {
                    TerminateProcess(pi.hProcess, 1);
                }
            }
            // The instruction under the breakpoint has run, so the breakpoint goes back in for the
            // next call. The test on armed lets a single step that is not the harness's own reach
            // the program.
            if (er.ExceptionCode == EXCEPTION_SINGLE_STEP && found && !armed) {
                BYTE cc = 0xCC;
                SIZE_T n = 0;
                armed =
                    WriteProcessMemory(pi.hProcess, reinterpret_cast<void*>(bp), &cc, 1, &n) != 0;
                FlushInstructionCache(pi.hProcess, reinterpret_cast<void*>(bp), 1);
                status = DBG_CONTINUE;
            }
            break;
        }
        case EXIT_PROCESS_DEBUG_EVENT:
            out.exitCode = ev.u.ExitProcess.dwExitCode;
            break;
        }
        // Each event has to be continued, the exit event included, or the process would stay
        // frozen; so the check that leaves the loop comes after this call.
        ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
        if (ev.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) break;
    }
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // A run that was cut off is not ok, but calls still holds what was counted up to then.
    out.ok = found && !out.timedOut;
    return out;
}

namespace {

// What EnumTop() needs, passed as a pointer through its LPARAM. It can live on the caller's stack
// because EnumWindows returns only after the last callback.
struct EnumCtx {
    DWORD pid;
    bool visibleOnly;
    std::vector<HWND>* out;
};

BOOL CALLBACK EnumTop(HWND h, LPARAM l) {
    EnumCtx* c = reinterpret_cast<EnumCtx*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == c->pid && (!c->visibleOnly || IsWindowVisible(h))) c->out->push_back(h);
    // TRUE asks for the next window; FALSE would end the enumeration.
    return TRUE;
}

} // namespace

std::vector<HWND> WindowsOfProcess(DWORD pid, bool visibleOnly) {
    std::vector<HWND> out;
    EnumCtx c{pid, visibleOnly, &out};
    EnumWindows(EnumTop, reinterpret_cast<LPARAM>(&c));
    return out;
}

std::wstring ClassOf(HWND h) {
    wchar_t buf[256];
    int n = GetClassNameW(h, buf, 256);
    // A window that is gone gives n = 0 and so an empty name, which matches no class a caller
    // waits for.
    return std::wstring(buf, n > 0 ? n : 0);
}

std::wstring TextOf(HWND h) {
    wchar_t buf[1024];
    DWORD_PTR n = 0;
    // A sent WM_GETTEXT also fetches the text of controls in other processes, which GetWindowTextW
    // does not do. A window that does not answer gives an empty text after 2 s at most.
    if (!SendMessageTimeoutW(h, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG,
                             2000, &n))
        return std::wstring();
    // The length is the answer of a foreign window procedure, so it is held to the buffer: an
    // answer of 1024 or more is read as 1023 units.
    return std::wstring(buf, n < 1024 ? n : 1023);
}

DWORD PidOf(HWND h) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    return pid;
}

HWND WaitWindowOfProcess(DWORD pid, const wchar_t* cls, DWORD timeoutMs, bool visibleOnly) {
    HWND found = nullptr;
    // The class name is compared exactly, case included. With a time-out of 0 the windows are
    // looked at once. found stays null unless the condition succeeded.
    WaitUntil(
        [&] {
            for (HWND h : WindowsOfProcess(pid, visibleOnly))
                if (!cls || ClassOf(h) == cls) {
                    found = h;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

// ---- the main program ----------------------------------------------------------------------

Process StartKelo(const TestDir& dir, const std::wstring& args, const wchar_t* desktop) {
    Process p = StartProcess(dir.File(L"Kelo64.exe"), args, dir.path(), 0, desktop);
    if (p.ok()) {
        // Two marks for two ways to the end: this one is for the Process object's End(), the next
        // for TerminateAll() at exit.
        p.EndsByExitCommand();
        MarkExitCommand(p.pid());
    }
    return p;
}

HWND WaitKeloWindow(DWORD pid, DWORD timeoutMs) {
    return WaitWindowOfProcess(pid, L"#32770", timeoutMs);
}

bool StopKelo(Process& kelo, DWORD timeoutMs) {
    // A program that has already ended counts as stopped whatever its exit code was, so a caller
    // that wants to notice a crash has to check ExitCode(). An empty Process gives false.
    if (!kelo.Running()) return kelo.ok();
    if (PostExitCommand(kelo.pid()) && WaitUntil([&] { return !kelo.Running(); }, timeoutMs))
        return true;
    Report("StopKelo: main program %lu did not end by its exit command within %lu ms: terminated",
           kelo.pid(), timeoutMs);
    kelo.Terminate();
    return false;
}

bool SettleKelo(HWND wnd, DWORD timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    // What is left of the one time budget that the idle wait and both messages share; 0 once it is
    // used up, so later steps cannot extend it.
    auto left = [&] {
        ULONGLONG spent = GetTickCount64() - start;
        return spent < timeoutMs ? static_cast<DWORD>(timeoutMs - spent) : 0;
    };
    const DWORD pid = PidOf(wnd);
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    // A start-up still inside a synchronous call (opening the audio, a COM call) answers a sent
    // message from within it; only a thread back in its message loop has finished.
    DWORD idle = p ? WaitForInputIdle(p, left()) : WAIT_FAILED;
    // Read before CloseHandle can change it. If the process could not be opened, this is the error
    // of OpenProcess.
    const DWORD idleError = GetLastError();
    if (p) CloseHandle(p);
    if (idle != 0) {
        Report("SettleKelo: main program %lu not idle after %llu ms: WaitForInputIdle gave %lu%s%s",
               pid, GetTickCount64() - start, idle, idle == WAIT_FAILED ? ", " : "",
               idle == WAIT_FAILED ? ErrorText(idleError).c_str() : "");
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        // In between, this thread's windows take what the program posted them.
        if (i) PumpFor(50);
        DWORD_PTR r = 0;
        if (!SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, left(), &r)) {
            const DWORD error = GetLastError();
            Report("SettleKelo: main program %lu did not answer WM_NULL %d within %llu ms: %s "
                   "(window %s)",
                   pid, i + 1, GetTickCount64() - start, ErrorText(error).c_str(),
                   IsWindow(wnd) ? "exists" : "gone");
            return false;
        }
    }
    return true;
}

std::string DescribeKelo(const Process& kelo, HWND wnd) {
    std::string out;
    char buf[256];
    if (kelo.Running())
        snprintf(buf, sizeof buf, "main program %lu running", kelo.pid());
    else
        snprintf(buf, sizeof buf, "main program %lu ended with exit code 0x%lx", kelo.pid(),
                 kelo.ExitCode());
    out += buf;
    DWORD_PTR r = 0;
    const ULONGLONG start = GetTickCount64();
    // Without a window the dialog is described as not answering; otherwise this takes up to 2 s.
    const bool answers = wnd && SendMessageTimeoutW(wnd, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &r);
    snprintf(buf, sizeof buf, "; its dialog %s", answers ? "answers" : "does not answer");
    out += buf;
    if (answers) {
        snprintf(buf, sizeof buf, " (in %llu ms)", GetTickCount64() - start);
        out += buf;
    }
    MessageBoxInfo box;
    // A time-out of 0 makes this a single look, so describing a failure does not wait for a box to
    // appear.
    if (kelo.Running() && WaitMessageBox(kelo.pid(), 0, &box)) {
        out += "; message box \"";
        out += Narrow(box.text);
        out += "\"";
    }
    for (DWORD pid : {kelo.pid(), GetCurrentProcessId()}) {
        snprintf(buf, sizeof buf,
                 "; hook DLLs in %s:", pid == kelo.pid() ? "the main program" : "the test");
        out += buf;
        std::vector<std::wstring> dlls = HookDllsIn(pid);
        if (dlls.empty()) out += " none";
        for (const std::wstring& d : dlls) {
            out += ' ';
            out += Narrow(d);
        }
    }
    return out;
}

std::vector<std::wstring> HookDllsIn(DWORD pid) {
    std::vector<std::wstring> out;
    // Fails for a process that has ended, and the empty list then appears as "none" in
    // DescribeKelo(). The full paths collected below show which test folder a copy was loaded
    // from.
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) return out;
    MODULEENTRY32W me = {};
    me.dwSize = sizeof me;
    for (BOOL more = Module32FirstW(snap, &me); more; more = Module32NextW(snap, &me))
        if (CompareStringOrdinal(me.szModule, -1, L"KHookW64.dll", -1, TRUE) == CSTR_EQUAL)
            out.push_back(me.szExePath);
    CloseHandle(snap);
    return out;
}

// ---- message boxes -------------------------------------------------------------------------

namespace {

// The text control of a message box has id 0xFFFF on Windows and Wine; fall back to the first
// static with text.
HWND BoxText(HWND box) {
    HWND t = GetDlgItem(box, 0xFFFF);
    if (t) return t;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (CompareStringOrdinal(ClassOf(c).c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL &&
            !TextOf(c).empty())
            return c;
    return nullptr;
}

} // namespace

bool WaitMessageBox(DWORD pid, DWORD timeoutMs, MessageBoxInfo* out) {
    HWND box = nullptr;
    HWND text = nullptr;
    bool ok = WaitUntil(
        [&] {
            // Only visible windows are looked at, which leaves out the hidden main dialog although
            // it has the same class. A dialog without a text control is passed over as well.
            for (HWND h : WindowsOfProcess(pid, true)) {
                if (ClassOf(h) != L"#32770") continue;
                text = BoxText(h);
                if (text) {
                    box = h;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    // The texts are fetched after the wait and not in each poll, since each of them is a message
    // sent to the other process.
    if (ok && out) {
        out->hwnd = box;
        out->caption = TextOf(box);
        out->text = TextOf(text);
    }
    return ok;
}

bool CloseMessageBox(HWND box, int buttonId) {
    // Posted, so the call returns before the box has closed; a caller that needs it gone has to
    // wait for that.
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), 0) != 0;
}

// ---- waiting -------------------------------------------------------------------------------

namespace {

void Pump() {
    MSG m;
    // PeekMessageW also lets messages sent by other threads in, so a window of this thread answers
    // them here even when the queue itself is empty.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

} // namespace

bool WaitUntil(const std::function<bool()>& cond, DWORD timeoutMs) {
    ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        // The order matters: messages are dispatched first, so that cond sees their effects, and
        // the time is checked last, so that cond runs at least once even with a time-out of 0.
        Pump();
        if (cond()) return true;
        ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        DWORD left = static_cast<DWORD>(end - now);
        // Sleeps for at most 3 ms, less when less time is left, and wakes early on a message. The
        // short limit is needed because a condition often depends on another process, whose
        // changes wake nobody here.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 3 ? left : 3, QS_ALLINPUT);
    }
}

void PumpFor(DWORD ms) {
    // The condition never holds, so the full time passes with messages being dispatched.
    WaitUntil([] { return false; }, ms);
}

void PumpPending() {
    Pump();
}

bool Drain(HWND h, DWORD timeoutMs) {
    if (!h) return true;
    // A message sent to a window of the own thread would call its procedure directly and leave the
    // queue untouched, so here the queue is pumped instead.
    if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) {
        Pump();
        return true;
    }
    // Not WM_NULL: tests make probe windows hang on that one.
    static const UINT drain = RegisterWindowMessageW(kDrainMessageName);
    DWORD_PTR r = 0;
    // The result is whether an answer came, not what it was: a window that does not know the
    // registered message still answers through its default procedure.
    return SendMessageTimeoutW(h, drain, 0, 0, SMTO_NORMAL, timeoutMs, &r) != 0;
}

namespace {

BOOL CALLBACK CollectThreadWindow(HWND h, LPARAM l) {
    auto* seen = reinterpret_cast<std::vector<std::pair<DWORD, HWND>>*>(l);
    if (!IsWindowVisible(h)) return TRUE;
    // One visible window per thread is enough, since Drain() is about the thread behind it.
    // Further windows of a thread already in the list are dropped.
    DWORD tid = GetWindowThreadProcessId(h, nullptr);
    for (const auto& s : *seen)
        if (s.first == tid) return TRUE;
    seen->push_back({tid, h});
    return TRUE;
}

// Asks the window for its text, so with a hung window a report may take up to 2 s longer. Long
// titles are cut to the buffer.
std::string Describe(HWND h) {
    if (!h) return "none";
    char buf[400];
    snprintf(buf, sizeof buf, "%p (class %s, \"%s\", pid %lu)", static_cast<void*>(h),
             Narrow(ClassOf(h)).c_str(), Narrow(TextOf(h)).c_str(), PidOf(h));
    return buf;
}

} // namespace

void DrainAll(DWORD timeoutMs) {
    std::vector<std::pair<DWORD, HWND>> threads;
    EnumWindows(CollectThreadWindow, reinterpret_cast<LPARAM>(&threads));
    // The time-out holds for each thread in turn: three hung ones at 500 ms take 1.5 s. A thread
    // that does not answer is passed over.
    for (const auto& t : threads)
        Drain(t.second, timeoutMs);
}

namespace {

// WaitForeground, and with `bring` the test makes w the foreground window itself, again each
// time it saw a late focus event give the foreground to another window.
bool Foreground(HWND w, DWORD timeoutMs, bool bring, const char* what) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    int brought = 0;
    for (;;) {
        // At most three attempts. The first is the normal one and makes no report; the second and
        // third happen after w was in front or failed to get there, and are reported.
        if (bring && GetForegroundWindow() != w && brought < 3) {
            if (brought++)
                Report("%s: a focus event read late made %s the foreground; %s made the foreground "
                       "again",
                       what, Describe(GetForegroundWindow()).c_str(), Describe(w).c_str());
            // Wine has no foreground lock: the test process may give the foreground away.
            SetForegroundWindow(w);
        }
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < end ? static_cast<DWORD>(end - now) : 0;
        // Being in front once is not enough: the second look after DrainAll() decides. If w has
        // lost the front by then and time is left, the loop starts over, and with bring set it
        // claims the front again.
        if (WaitUntil([&] { return GetForegroundWindow() == w; }, left)) {
            // Without a window manager a FocusIn handled late makes its window the foreground
            // again.
            DrainAll();
            if (GetForegroundWindow() == w) return true;
        }
        if (GetTickCount64() >= end) break;
    }
    Report("%s: %s is not in front after %lu ms; in front: %s", what, Describe(w).c_str(),
           timeoutMs, Describe(GetForegroundWindow()).c_str());
    return false;
}

} // namespace

bool WaitForeground(HWND w, DWORD timeoutMs) {
    return Foreground(w, timeoutMs, false, "WaitForeground");
}

bool BringToFront(HWND w, DWORD timeoutMs) {
    return Foreground(w, timeoutMs, true, "BringToFront");
}

// ---- the probe -----------------------------------------------------------------------------

Probe::~Probe() {
    Stop();
}

bool Probe::Start(const std::wstring& exePath) {
    // Ends a probe from an earlier Start(), so that one object can be started again.
    Stop();
    path_ = exePath.empty() ? BinPath(L"probe.exe") : exePath;
    wchar_t args[32];
    swprintf(args, 32, L"%lu", GetCurrentProcessId());
    // Started suspended because the name of the ready event contains the probe's pid, which is
    // known only once the process exists. The event is then created before the probe runs its
    // first instruction, so its signal cannot be missed.
    proc_ = StartProcess(path_, args, L"", CREATE_SUSPENDED);
    if (!proc_.ok()) {
        Report("Probe::Start: %s did not start (see above)", Narrow(path_).c_str());
        return false;
    }
    wchar_t name[64];
    ProbeReadyName(name, 64, proc_.pid());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, name);
    if (!ready) {
        Report("Probe::Start: CreateEventW(%s) failed: %s", Narrow(name).c_str(),
               ErrorText(GetLastError()).c_str());
        proc_.Terminate();
        return false;
    }
    if (!proc_.Resume()) {
        Report("Probe::Start: ResumeThread of probe %lu failed: %s", proc_.pid(),
               ErrorText(GetLastError()).c_str());
        CloseHandle(ready);
        proc_.Terminate();
        return false;
    }
    const ULONGLONG start = GetTickCount64();
    // Waiting on the process as well shows a probe that dies during start-up at once, not after 30
    // s. If both are signalled, the lower index wins and the probe counts as ready.
    HANDLE waits[2] = {ready, proc_.handle()};
    DWORD w = WaitForMultipleObjects(2, waits, FALSE, 30000);
    CloseHandle(ready);
    if (w != WAIT_OBJECT_0) {
        if (w == WAIT_OBJECT_0 + 1)
            Report("Probe::Start: probe %lu ended after %llu ms with exit code 0x%lx before it was "
                   "ready",
                   proc_.pid(), GetTickCount64() - start, proc_.ExitCode());
        else
            Report("Probe::Start: probe %lu not ready after %llu ms (wait gave %lu)", proc_.pid(),
                   GetTickCount64() - start, w);
        proc_.Terminate();
        return false;
    }
    ProbeLogName(name, 64, proc_.pid());
    // Opened after the ready signal and for reading only; the harness does not write to the log.
    map_ = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    if (!map_) {
        Report("Probe::Start: OpenFileMappingW(%s) failed: %s", Narrow(name).c_str(),
               ErrorText(GetLastError()).c_str());
        Stop();
        return false;
    }
    log_ = static_cast<const ProbeLogHeader*>(MapViewOfFile(map_, FILE_MAP_READ, 0, 0, 0));
    if (!log_) {
        Report("Probe::Start: MapViewOfFile of the probe's log failed: %s",
               ErrorText(GetLastError()).c_str());
        Stop();
        return false;
    }
    // ReadLog() computes ring positions with the capacity compiled in here, so a probe built with
    // another layout must be refused before the first read.
    if (log_->magic != kLogMagic || log_->capacity != kLogCapacity) {
        Report("Probe::Start: the probe's log has magic 0x%x and capacity %u, not 0x%x and %u",
               log_->magic, log_->capacity, kLogMagic, kLogCapacity);
        Stop();
        return false;
    }
    return true;
}

void Probe::Stop() {
    // Asks the probe to quit first; Terminate() then does nothing if that worked. Without a log
    // there is no control window to ask, as after a failed Start(). The members are reset, so a
    // second call finds nothing to do.
    if (log_ && proc_.Running()) {
        Quit();
    }
    proc_.Terminate();
    proc_.Release();
    if (log_) UnmapViewOfFile(const_cast<ProbeLogHeader*>(log_));
    if (map_) CloseHandle(map_);
    log_ = nullptr;
    map_ = nullptr;
}

HWND Probe::control() const {
    return log_ ? reinterpret_cast<HWND>(log_->control) : nullptr;
}

LRESULT Probe::Command(ProbeCmd cmd, ProbeCommand& c) {
    if (!log_) return 0;
    c.cmd = cmd;
    // WM_COPYDATA hands the receiver a copy of the command, so changes made over there do not come
    // back; the one answer is the result of the message. A missing probe or a time-out gives 0,
    // which the callers read as failure or a null window.
    COPYDATASTRUCT cds = {cmd, sizeof c, &c};
    DWORD_PTR res = 0;
    // Longer than the probe's own waits for its other threads, so that its answer arrives.
    const ULONGLONG start = GetTickCount64();
    if (!SendMessageTimeoutW(control(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                             30000, &res)) {
        Report("Probe: command %d to probe %lu got no answer after %llu ms: %s (probe %s)",
               static_cast<int>(cmd), proc_.pid(), GetTickCount64() - start,
               ErrorText(GetLastError()).c_str(), proc_.Running() ? "running" : "ended");
        return 0;
    }
    return static_cast<LRESULT>(res);
}

namespace {

void CopyText(wchar_t* dst, size_t n, const std::wstring& s) {
    // Cuts the text to n - 1 units and always terminates it: a class name of 100 characters keeps
    // 63 in a field of 64.
    lstrcpynW(dst, s.c_str(), static_cast<int>(n));
}

ProbeCommand Cmd(HWND h = nullptr) {
    // Zeroed first, so the fields a command does not set go out as 0 and not as stack contents.
    ProbeCommand c = {};
    c.hwnd = reinterpret_cast<uint64_t>(h);
    return c;
}

} // namespace

HWND Probe::Create(const WindowParams& s) {
    ProbeCommand c = Cmd();
    c.thread = s.thread;
    ProbeCreate& p = c.create;
    CopyText(p.cls, 64, s.cls);
    CopyText(p.title, 128, s.title);
    p.style = s.style;
    p.exStyle = s.exStyle;
    p.x = s.rect.left;
    p.y = s.rect.top;
    // The rectangle becomes a position and a size: the default {100, 100, 400, 300} is a window of
    // 300 by 200 at (100, 100).
    p.w = s.rect.right - s.rect.left;
    p.h = s.rect.bottom - s.rect.top;
    p.parent = reinterpret_cast<uint64_t>(s.parent);
    p.id = s.id;
    p.flags = s.flags;
    p.alpha = s.alpha;
    p.vscroll = s.vscroll;
    p.hscroll = s.hscroll;
    return reinterpret_cast<HWND>(Command(PC_CREATE, c));
}

HWND Probe::CreateTop(const RECT& rect, DWORD style, DWORD exStyle, int thread) {
    WindowParams s;
    s.rect = rect;
    s.style = style;
    s.exStyle = exStyle;
    s.thread = thread;
    return Create(s);
}

HWND Probe::CreateChild(HWND parent, const RECT& rect, int id, const std::wstring& cls, DWORD style,
                        uint32_t flags, int thread) {
    WindowParams s;
    s.cls = cls;
    s.title = L"child";
    // WS_CHILD is added even when the caller's own style leaves it out.
    s.style = style | WS_CHILD;
    s.rect = rect;
    s.parent = parent;
    s.id = id;
    s.flags = flags;
    s.thread = thread;
    return Create(s);
}

bool Probe::Destroy(HWND h) {
    ProbeCommand c = Cmd(h);
    return Command(PC_DESTROY, c) != 0;
}

bool Probe::Hang(HWND h, DWORD ms) {
    ProbeCommand c = Cmd(h);
    c.ms = ms;
    return Command(PC_HANG, c) != 0;
}

bool Probe::HangThread(int thread, DWORD ms) {
    // The same command as Hang(), but with a null window, so the thread is chosen by its number.
    ProbeCommand c = Cmd();
    c.thread = thread;
    c.ms = ms;
    return Command(PC_HANG, c) != 0;
}

bool Probe::SetCapture(HWND h) {
    ProbeCommand c = Cmd(h);
    return Command(PC_SETCAPTURE, c) != 0;
}

bool Probe::ReleaseCapture(HWND h) {
    ProbeCommand c = Cmd(h);
    return Command(PC_RELEASECAPTURE, c) != 0;
}

bool Probe::Focus(HWND h) {
    ProbeCommand c = Cmd(h);
    return Command(PC_FOCUS, c) != 0;
}

bool Probe::Foreground(HWND h) {
    ProbeCommand c = Cmd(h);
    return Command(PC_FOREGROUND, c) != 0;
}

bool Probe::Swallow(HWND h, UINT msg, LRESULT result, int count, DWORD forMs) {
    ProbeCommand c = Cmd(h);
    // Filled by position: message, action, answer, delay, count and period. Delay() uses the same
    // order with 0 as the answer and its time in the fourth place, so a change to the field order
    // has to be made in both.
    c.rule = {msg, PA_SWALLOW, static_cast<int64_t>(result), 0, count, forMs, 0, 0};
    return Command(PC_RULE, c) != 0;
}

bool Probe::Delay(HWND h, UINT msg, DWORD ms, int count, DWORD forMs) {
    ProbeCommand c = Cmd(h);
    c.rule = {msg, PA_DELAY, 0, ms, count, forMs, 0, 0};
    return Command(PC_RULE, c) != 0;
}

bool Probe::ClearRules(HWND h) {
    ProbeCommand c = Cmd(h);
    return Command(PC_CLEARRULES, c) != 0;
}

bool Probe::Layered(HWND h, BYTE alpha, COLORREF key, DWORD lwaFlags) {
    ProbeCommand c = Cmd(h);
    c.alpha = alpha;
    c.colorKey = key;
    c.lwaFlags = lwaFlags;
    return Command(PC_LAYERED, c) != 0;
}

bool Probe::Scroll(HWND h, int bar, int min, int max, int page, int pos) {
    ProbeCommand c = Cmd(h);
    c.scroll = {bar, min, max, page, pos};
    return Command(PC_SCROLL, c) != 0;
}

bool Probe::SetPos(HWND h, HWND insertAfter, const RECT& r, UINT swpFlags) {
    ProbeCommand c = Cmd(h);
    c.insertAfter = reinterpret_cast<uint64_t>(insertAfter);
    // Borrows the rectangle fields of the create part, again as position and size; the flags
    // travel in arg.
    c.create.x = r.left;
    c.create.y = r.top;
    c.create.w = r.right - r.left;
    c.create.h = r.bottom - r.top;
    c.arg = static_cast<int32_t>(swpFlags);
    return Command(PC_SETPOS, c) != 0;
}

bool Probe::Show(HWND h, int cmd) {
    ProbeCommand c = Cmd(h);
    c.arg = cmd;
    return Command(PC_SHOW, c) != 0;
}

bool Probe::SetText(HWND h, const std::wstring& text) {
    ProbeCommand c = Cmd(h);
    CopyText(c.create.title, 128, text);
    return Command(PC_SETTEXT, c) != 0;
}

int Probe::ScrollPos(HWND h, int bar) {
    ProbeCommand c = Cmd(h);
    c.arg = bar;
    return static_cast<int>(Command(PC_GETSCROLL, c));
}

bool Probe::ShowMessageBox(const std::wstring& text, const std::wstring& caption, int thread) {
    ProbeCommand c = Cmd();
    c.thread = thread;
    // Borrows two text fields of the create part: the box text goes into title and is cut to 127
    // units, the caption into cls and is cut to 63.
    CopyText(c.create.title, 128, text);
    CopyText(c.create.cls, 64, caption);
    return Command(PC_MESSAGEBOX, c) != 0;
}

DWORD Probe::ThreadId(int thread) {
    ProbeCommand c = Cmd();
    c.thread = thread;
    return static_cast<DWORD>(Command(PC_THREADID, c));
}

bool Probe::Quit() {
    if (!log_ || !proc_.Running()) return false;
    ProbeCommand c = Cmd();
    Command(PC_QUIT, c);
    // The command's own answer is ignored; what counts is that the process really ends within 5 s.
    return proc_.Wait(5000);
}

int64_t Probe::Mark() const {
    return log_ ? log_->next : 0;
}

namespace {

// Reads records after *cursor in order, stopping at one that is still being written.
template <typename F>
void ReadLog(const ProbeLogHeader* log, int64_t* cursor, int64_t* lost, F&& f) {
    if (!log) return;
    // The ring of records follows directly after the header in the mapped memory.
    const ProbeMsg* ring = reinterpret_cast<const ProbeMsg*>(log + 1);
    int64_t next = log->next;
    // The oldest record the ring can still hold. With a capacity of 8 and next = 20 that is 13; a
    // reader whose cursor is 5 has missed 6 to 12, so 7 are added to the lost ones and the cursor
    // moves to 12.
    int64_t first = next - static_cast<int64_t>(kLogCapacity) + 1;
    if (*cursor + 1 < first) {
        *lost += first - (*cursor + 1);
        *cursor = first - 1;
    }
    for (int64_t s = *cursor + 1; s <= next; ++s) {
        // Numbers start at 1, so record 1 is in slot 0. The mask replaces a modulo and needs a
        // capacity that is a power of two: with 8 slots record 9 is in slot 0 again.
        const ProbeMsg* r = &ring[(s - 1) & (kLogCapacity - 1)];
        if (r->seq != s) {
            // An older number, or 0, means that the record has its number but not its contents
            // yet. The cursor stays before it, so the next call starts with this record again. A
            // newer number means that the ring has come round, and the record is counted as lost.
            if (r->seq == 0 || r->seq < s) return; // not written yet
            *cursor = s;                           // overwritten meanwhile
            ++*lost;
            continue;
        }
        // Keeps the fields from being read before the number was checked; the second barrier keeps
        // the repeated check from moving ahead of the copy.
        MemoryBarrier();
        Msg m;
        m.seq = s;
        m.hwnd = reinterpret_cast<HWND>(r->hwnd);
        m.msg = r->msg;
        m.tid = r->tid;
        m.wParam = static_cast<WPARAM>(r->wParam);
        m.lParam = static_cast<LPARAM>(r->lParam);
        m.pt = {r->ptX, r->ptY};
        m.time = r->time;
        MemoryBarrier();
        // The probe may have overwritten the slot during the copy, which would mix two messages.
        // If the number has changed, the copy is dropped and counted as lost.
        if (r->seq != s) {
            *cursor = s;
            ++*lost;
            continue;
        }
        *cursor = s;
        // Called after the cursor has moved on. f cannot stop the reading, so a caller that wants
        // one record has to ignore the rest itself, as WaitMessage() does with its found flag.
        f(m);
    }
}

bool Matches(const Msg& m, HWND h, UINT msg, const MsgPred& pred) {
    // A null window, message 0 and an empty predicate each match anything. The predicate comes
    // last and sees only messages for which window and number already fit.
    return (!h || m.hwnd == h) && (!msg || m.msg == msg) && (!pred || pred(m));
}

} // namespace

std::vector<Msg> Probe::Messages(int64_t since, HWND h, UINT msg) const {
    std::vector<Msg> out;
    int64_t cursor = since < 0 ? 0 : since;
    ReadLog(log_, &cursor, &lost_, [&](const Msg& m) {
        if (Matches(m, h, msg, nullptr)) out.push_back(m);
    });
    return out;
}

bool Probe::WaitMessage(HWND h, UINT msg, DWORD timeoutMs, Msg* out, int64_t since,
                        const MsgPred& pred) const {
    // Lives outside the polling function, so each poll goes on where the last one stopped and
    // reads new records only. The first poll covers what arrived between since and the call.
    int64_t cursor = since < 0 ? 0 : since;
    bool found = false;
    WaitUntil(
        [&] {
            ReadLog(log_, &cursor, &lost_, [&](const Msg& m) {
                if (!found && Matches(m, h, msg, pred)) {
                    found = true;
                    if (out) *out = m;
                }
            });
            return found;
        },
        timeoutMs);
    return found;
}

bool Probe::NoMessage(HWND h, UINT msg, int64_t since, DWORD settleMs, const MsgPred& pred) const {
    // Takes the full settleMs when nothing arrives and returns earlier when something does. A
    // matching message logged after since but before the call counts too.
    return !WaitMessage(h, msg, settleMs, nullptr, since, pred);
}

bool Probe::Flush(HWND h, DWORD timeoutMs) const {
    static UINT marker = RegisterWindowMessageW(L"KeloProbeFlush");
    static LONG counter = 0;
    // A tag of its own for each call, so the marker of an earlier Flush() that ran out of time is
    // not taken for this one.
    WPARAM tag = static_cast<WPARAM>(InterlockedIncrement(&counter));
    // Taken before the post, because the probe may log the marker before PostMessageW has returned
    // here. The wait is for a log record, so h has to be a window whose messages are logged.
    int64_t mark = Mark();
    if (!PostMessageW(h, marker, tag, static_cast<LPARAM>(GetCurrentProcessId()))) return false;
    return WaitMessage(h, marker, timeoutMs, nullptr, mark,
                       [&](const Msg& m) { return m.wParam == tag; });
}

// ---- input ---------------------------------------------------------------------------------

namespace {

bool Send(INPUT& in) {
    return SendInput(1, &in, sizeof in) == 1;
}

} // namespace

namespace {

// Left and right keys are listed separately, so that the very key that was down is pressed or
// released again. MouseMove() keeps the held ones in an array of 8, the length of this list.
const WORD kModifiers[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL,
                           VK_LMENU,  VK_RMENU,  VK_LWIN,     VK_RWIN};

bool MoveCursor(int x, int y);

} // namespace

namespace {

// Lets the threads that may just have handled a focus change or the pointer's entry (the
// foreground window's and the one under the pointer) finish with their X events.
// Bounded short: a thread a test hangs on purpose handles no X events meanwhile anyway.
void DrainInputThreads() {
    constexpr DWORD kDrainMs = 300;
    POINT p;
    HWND under = GetCursorPos(&p) ? WindowFromPoint(p) : nullptr;
    // The point may hit a child window, so its top-level window is asked. With no foreground
    // window the second Drain() has nothing to do; together the two take at most 600 ms.
    if (under) Drain(GetAncestor(under, GA_ROOT), kDrainMs);
    Drain(GetForegroundWindow(), kDrainMs);
}

// Keys of `keys` that are down in the system's key state now.
bool AllDown(const WORD* keys, int n) {
    for (int i = 0; i < n; ++i)
        if (GetAsyncKeyState(keys[i]) >= 0) return false;
    return true;
}

// Drains the input threads and presses again each of keys that Wine released meanwhile,
// until all of them stay down; false, with a report, after three rounds.
bool KeepDown(const WORD* keys, int n, const char* after) {
    for (int round = 0; round < 3; ++round) {
        // Draining comes before the check, because a late event handled after it could still
        // release a key. A key pressed again is checked in the next round, and after the third
        // round once more below.
        DrainInputThreads();
        if (AllDown(keys, n)) return true;
        for (int i = 0; i < n; ++i)
            if (GetAsyncKeyState(keys[i]) >= 0) {
                Report(
                    "%s: Wine released key 0x%02x (a late focus or pointer event); pressed again",
                    after, keys[i]);
                Key(keys[i], true);
            }
    }
    DrainInputThreads();
    if (AllDown(keys, n)) return true;
    POINT p = {};
    GetCursorPos(&p);
    Report("%s: the held keys are released again and again; foreground %s, under the pointer %s",
           after, Describe(GetForegroundWindow()).c_str(), Describe(WindowFromPoint(p)).c_str());
    return false;
}

} // namespace

bool MouseMove(int x, int y) {
    WORD held[8];
    int n = 0;
    // The modifiers are noted before the move, since the move itself may make Wine drop them. With
    // none held there is nothing to restore.
    for (WORD k : kModifiers)
        if (GetAsyncKeyState(k) < 0) held[n++] = k;
    if (!MoveCursor(x, y)) return false;
    if (!n) return true;
    char what[64];
    snprintf(what, sizeof what, "MouseMove(%d, %d)", x, y);
    return KeepDown(held, n, what);
}

namespace {

// An absolute mouse input at (x, y) screen coordinates: the smallest normalized value that
// maps onto the pixel (the system takes value * size / 65536, rounded down).
INPUT AbsoluteMouse(int x, int y, DWORD flags) {
    const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int vw = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1);
    const int vh = std::max(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Divides rounding up. On a screen 1920 wide, x = 100 gives 3414, and 3414 * 1920 / 65536 is
    // 100 again, while 3413 would come out as 99. The subtraction handles monitors left of or
    // above the main one, whose coordinates are negative, and 64 bits keep the product from
    // overflowing.
    in.mi.dx = static_cast<LONG>((static_cast<int64_t>(x - vx) * 65536 + vw - 1) / vw);
    in.mi.dy = static_cast<LONG>((static_cast<int64_t>(y - vy) * 65536 + vh - 1) / vh);
    // VIRTUALDESK stretches the normalized range over all monitors, in line with the metrics
    // above; without it the range would cover the main one alone.
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | flags;
    return in;
}

bool MoveCursor(int x, int y) {
    // With a low-level mouse hook in place Wine no longer moves the pointer for injected moves.
    SetCursorPos(x, y);
    INPUT in = AbsoluteMouse(x, y, 0);
    if (!Send(in)) return false;
    // Absolute coordinates may land one pixel off: put the cursor exactly where asked. Under
    // Wine each warp comes back later as an X motion event in the thread of the window under
    // the pointer; a late one can carry an older position, so wait until the cursor is here.
    SetCursorPos(x, y);
    POINT p = {};
    for (int round = 0; round < 3; ++round) {
        ULONGLONG last = GetTickCount64();
        // While the cursor is elsewhere it is set again about every 100 ms, which leaves late
        // events time to arrive in between.
        if (!WaitUntil(
                [&] {
                    if (GetCursorPos(&p) && p.x == x && p.y == y) return true;
                    if (GetTickCount64() - last > 100) {
                        SetCursorPos(x, y);
                        last = GetTickCount64();
                    }
                    return false;
                },
                5000)) {
            Report("MouseMove(%d, %d): the cursor stays at (%ld, %ld) after 5 s", x, y, p.x, p.y);
            return false;
        }
        // The late motion events are in the queue of the thread under the pointer: once it has
        // handled them, the position holds.
        DrainInputThreads();
        // The position has to hold after the drain as well; otherwise the cursor is set once more
        // and the next of the three rounds begins.
        if (GetCursorPos(&p) && p.x == x && p.y == y) return true;
        Report("MouseMove(%d, %d): a late pointer event put the cursor back to (%ld, %ld); moved "
               "again",
               x, y, p.x, p.y);
        SetCursorPos(x, y);
    }
    Report("MouseMove(%d, %d): late pointer events keep moving the cursor, now at (%ld, %ld)", x, y,
           p.x, p.y);
    return false;
}

} // namespace

namespace {

// Both tables are indexed by Button, so their order has to follow that enum. The two X buttons
// share one flag and are told apart by mouseData in ButtonInput().
const DWORD kButtonDown[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_MIDDLEDOWN,
                             MOUSEEVENTF_XDOWN, MOUSEEVENTF_XDOWN};
const DWORD kButtonUp[] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP,
                           MOUSEEVENTF_XUP, MOUSEEVENTF_XUP};

INPUT ButtonInput(INPUT in, Button b, bool down) {
    in.type = INPUT_MOUSE;
    // ORed in, so the move flags of an input made by AbsoluteMouse() stay and one event both moves
    // and presses. MouseButton() passes an empty input, whose event acts where the cursor is.
    in.mi.dwFlags |= down ? kButtonDown[b] : kButtonUp[b];
    if (b == kX1) in.mi.mouseData = XBUTTON1;
    if (b == kX2) in.mi.mouseData = XBUTTON2;
    return in;
}

} // namespace

bool MouseButtonAt(int x, int y, Button b, bool down) {
    INPUT in = ButtonInput(AbsoluteMouse(x, y, 0), b, down);
    return Send(in);
}

bool MouseButton(Button b, bool down) {
    INPUT in = ButtonInput(INPUT{}, b, down);
    return Send(in);
}

bool Click(int x, int y, Button b) {
    return MouseMove(x, y) && MouseButtonAt(x, y, b, true) && MouseButtonAt(x, y, b, false);
}

bool Wheel(int x, int y, int delta, bool horizontal) {
    if (!MouseMove(x, y)) return false;
    // With its position, as a click (see MouseButtonAt).
    INPUT in = AbsoluteMouse(x, y, horizontal ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL);
    // The cast keeps the bits of a negative delta: one notch back, -120, is sent as 0xFFFFFF88 and
    // read as signed again by the system.
    in.mi.mouseData = static_cast<DWORD>(delta);
    return Send(in);
}

bool Key(WORD vk, bool down) {
    // These keys need the extended flag because most share their scan code with another key, such
    // as the arrows with the numeric keypad; the scan code from MapVirtualKeyW does not tell them
    // apart.
    static const WORD kExtended[] = {VK_LEFT,   VK_RIGHT,   VK_UP,      VK_DOWN,     VK_INSERT,
                                     VK_DELETE, VK_HOME,    VK_END,     VK_PRIOR,    VK_NEXT,
                                     VK_LWIN,   VK_RWIN,    VK_APPS,    VK_RCONTROL, VK_RMENU,
                                     VK_DIVIDE, VK_NUMLOCK, VK_SNAPSHOT};
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    for (WORD e : kExtended)
        if (e == vk) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    if (!down) in.ki.dwFlags |= KEYEVENTF_KEYUP;
    return Send(in);
}

bool HoldKey(WORD vk) {
    return Key(vk, true) && KeepDown(&vk, 1, "HoldKey");
}

bool HeldThrough(WORD vk, const char* action) {
    if (GetAsyncKeyState(vk) < 0) return true;
    Report("%s: Wine released key 0x%02x while it was held (a focus or pointer event read late)",
           action, vk);
    return false;
}

bool KeyChord(std::initializer_list<WORD> keys) {
    bool ok = true;
    WORD down[8];
    int n = 0;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // Checked just before the last key, the one that triggers the action. For {VK_CONTROL,
        // 'A'} Control goes down, is confirmed to be still down, and then A follows. A single key
        // has nothing before it to check.
        if (it + 1 == keys.end() && n && !KeepDown(down, n, "KeyChord")) ok = false;
        // Key() stands on the left, so a failure does not keep later keys from being sent. The
        // release loop below works the same way: each key is released even after an error.
        ok = Key(*it, true) && ok;
        // Keys beyond the eighth are still pressed and released; they are just not part of the
        // check.
        if (n < 8) down[n++] = *it;
    }
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        ok = Key(*it, false) && ok;
    return ok;
}

void ReleaseInput() {
    for (WORD k : kModifiers)
        if (GetAsyncKeyState(k) < 0) Key(k, false);
    static const struct {
        int vk;
        Button b;
    } kButtons[] = {{VK_LBUTTON, kLeft},
                    {VK_RBUTTON, kRight},
                    {VK_MBUTTON, kMiddle},
                    {VK_XBUTTON1, kX1},
                    {VK_XBUTTON2, kX2}};
    bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    for (const auto& e : kButtons) {
        // With the buttons swapped in the system settings, the left and right entries look up each
        // other's key state, while the button released is still the one in the entry.
        int vk = e.vk;
        if (swapped && vk == VK_LBUTTON)
            vk = VK_RBUTTON;
        else if (swapped && vk == VK_RBUTTON)
            vk = VK_LBUTTON;
        if (GetAsyncKeyState(vk) < 0) MouseButton(e.b, false);
    }
}

POINT CenterOf(HWND h) {
    // Zeroed, so a window that is gone gives (0, 0). A window {100, 100, 400, 300} gives (250,
    // 200).
    RECT r = {};
    GetWindowRect(h, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// ---- looking at the screen -----------------------------------------------------------------

COLORREF ScreenPixel(int x, int y) {
    HDC dc = GetDC(nullptr);
    if (!dc) return CLR_INVALID;
    // A COLORREF holds blue in the high byte and red in the low one, the reverse of the 0xRRGGBB
    // pixels SavePng() takes.
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    return c;
}

namespace {

// The CRC-32 that PNG asks for, bit by bit without a table. In the inner loop the subtraction
// gives all ones when the lowest bit is set and 0 otherwise, so the polynomial is applied without
// a branch. Passing an earlier result as crc continues that sum.
uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// PNG numbers have the high byte first: 0x00000102 becomes 00 00 01 02.
void PutBE(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((v >> s) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the four letters of the type and
    // the data; that is why body is built after the length is written.
    PutBE(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    PutBE(out, Crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

} // namespace

bool SavePng(const std::wstring& path, int width, int height, const std::vector<uint32_t>& rgb) {
    // More pixels than needed are accepted and the surplus ignored; fewer would be read past the
    // end below.
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height) return false;
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < width; ++x) {
            uint32_t c = rgb[static_cast<size_t>(y) * width + x];
            raw += static_cast<char>((c >> 16) & 0xFF);
            raw += static_cast<char>((c >> 8) & 0xFF);
            raw += static_cast<char>(c & 0xFF);
        }
    }
    // zlib stream of stored blocks: no compression needed for a test picture.
    std::string z = "\x78\x01";
    // Adler-32 over the uncompressed bytes, which closes a zlib stream. It starts with a = 1 and b
    // = 0, and both sums are taken modulo 65521.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        // A stored block has a 16-bit length, so longer data is split: 100000 bytes become blocks
        // of 65535 and 34465, and the second carries the end mark. Length and complement are
        // written low byte first; 34465 is 0x86A1 and gives A1 86 5E 79.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n >= raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
        if (last) break;
    }
    PutBE(z, (b << 16) | a);
    std::string ihdr;
    PutBE(ihdr, static_cast<uint32_t>(width));
    PutBE(ihdr, static_cast<uint32_t>(height));
    // The length 5 is given because the text contains zero bytes, at the first of which a plain
    // literal would end.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    bool ok = WriteFile(f, png.data(), static_cast<DWORD>(png.size()), &done, nullptr) &&
              done == png.size();
    CloseHandle(f);
    return ok;
}

bool SaveScreenPng(const std::wstring& path, const RECT& area) {
    int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0) return false;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    // Pixel by pixel: Wine 8 answers a BitBlt from the screen DC with black for the windows of
    // other processes, while GetPixel reads what X shows.
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A pixel that cannot be read comes back as CLR_INVALID, whose colour bytes are all
            // 255, so it appears white in the picture. The colour is reordered for SavePng()
            // below.
            COLORREF c = GetPixel(screen, area.left + x, area.top + y);
            px[static_cast<size_t>(y) * w + x] =
                (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    ReleaseDC(nullptr, screen);
    return SavePng(path, w, h, px);
}

std::wstring ArtefactDir() {
    // KELO_WINE_STATE is the build tree's Unix path; Wine shows the root as drive Z:.
    wchar_t state[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"KELO_WINE_STATE", state, MAX_PATH);
    std::wstring dir;
    // When the buffer is too small the call returns the size it needs, so a value of MAX_PATH or
    // more means that state was not filled.
    if (n && n < MAX_PATH) {
        dir = std::wstring(L"Z:") + state;
        for (wchar_t& c : dir)
            if (c == L'/') c = L'\\';
        // The folder lies beside the state folder: "/build/wine" becomes
        // "Z:\build\wine\..\artefacts\", which is Z:\build\artefacts.
        dir += L"\\..\\artefacts\\";
    } else {
        dir = BinDir() + L"artefacts\\";
    }
    // Fails harmlessly when the folder exists. Just the last level is created.
    CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

bool SaveScreenshot(const std::wstring& path) {
    // The whole virtual screen; its origin is negative when a monitor lies left of or above the
    // main one, so it is passed to BitBlt as the source position.
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFOHEADER bi = {};
    bi.biSize = sizeof bi;
    bi.biWidth = w;
    bi.biHeight = h; // bottom-up, as .bmp files store it
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    bi.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
    bool ok = false;
    if (bmp && bits) {
        HGDIOBJ old = SelectObject(mem, bmp);
        // CAPTUREBLT includes layered windows, which a plain copy may leave out.
        BitBlt(mem, 0, 0, w, h, screen, x, y, SRCCOPY | CAPTUREBLT);
        // GDI may hold drawing calls back in a batch; the pixels behind bits are complete only
        // after the flush.
        GdiFlush();
        // Rows of a bitmap are padded to a multiple of 4 bytes: 1366 pixels take 4098 bytes and
        // are stored as 4100.
        DWORD stride = ((static_cast<DWORD>(w) * 3 + 3) & ~3u);
        DWORD size = stride * static_cast<DWORD>(h);
        BITMAPFILEHEADER fh = {};
        fh.bfType = 0x4D42; // "BM"
        fh.bfOffBits = sizeof fh + sizeof bi;
        fh.bfSize = fh.bfOffBits + size;
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE) {
            DWORD done = 0;
            ok = WriteFile(f, &fh, sizeof fh, &done, nullptr) &&
                 WriteFile(f, &bi, sizeof bi, &done, nullptr) &&
                 WriteFile(f, bits, size, &done, nullptr) && done == size;
            CloseHandle(f);
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(mem, old);
    }
    if (bmp) DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

// ---- recording in the test process ---------------------------------------------------------

MessageRecorder::MessageRecorder(UINT onlyMsg) : only_(onlyMsg) {
    static const wchar_t kClass[] = L"KeloTestRecorder";
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // The class is registered by the first recorder and found by later ones. Popup style without
    // WS_VISIBLE makes the window hidden but still top-level, which broadcasts need; a
    // message-only window would not get them.
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), kClass, &wc)) {
        wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);
    }
    // Passes this object to Proc(), which already runs during the call. The filter only_ is set
    // before the body starts, so it holds for these first messages too.
    hwnd_ = CreateWindowExW(0, kClass, L"recorder", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
}

MessageRecorder::~MessageRecorder() {
    if (hwnd_) {
        // Cuts the link first: DestroyWindow sends more messages, and they must not be added to an
        // object that is being destroyed.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

LRESULT CALLBACK MessageRecorder::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The object pointer arrives with this message and is kept in the window. Messages before it
    // find no pointer and just get the default handling.
    if (m == WM_NCCREATE) {
        SetWindowLongPtrW(
            h, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    }
    MessageRecorder* self = reinterpret_cast<MessageRecorder*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // Stores the raw parameters. Where lParam is a pointer it is valid during the message at most,
    // so a test must not follow it later from a record.
    if (self && (!self->only_ || self->only_ == m)) self->recs_.push_back({m, w, l});
    return DefWindowProcW(h, m, w, l);
}

// Does not pump, so a message still waiting in the queue is not counted.
size_t MessageRecorder::Count(UINT msg, const RecPred& pred) const {
    size_t n = 0;
    for (const Rec& r : recs_)
        if (r.msg == msg && (!pred || pred(r))) ++n;
    return n;
}

int MessageRecorder::WaitFor(UINT msg, DWORD timeoutMs, const RecPred& pred) {
    int idx = -1;
    WaitUntil(
        [&] {
            // Searches from the start in each poll, so a record from before the call satisfies it
            // as well; a test that wants a new one calls Clear() first. The index is valid until
            // the next Clear().
            for (size_t i = 0; i < recs_.size(); ++i)
                if (recs_[i].msg == msg && (!pred || pred(recs_[i]))) {
                    idx = static_cast<int>(i);
                    return true;
                }
            return false;
        },
        timeoutMs);
    return idx;
}

} // namespace harness

#pragma once
// Test harness for the Windows side, used by every *_win_test under Wine.
//
//  - paths:     BinDir(), BinPath() find the deliverables beside the test program
//  - folders:   TestDir makes a fresh temporary folder, copies chosen binaries into it and
//               deletes it again
//  - processes: Process (RAII: terminated if still running), StartProcess(), windows of a
//               process, waiting for them; every started process is ended at exit at the latest;
//               RunCountingCalls() runs a program under the test as debugger and counts the
//               calls of one function (MessageBeep leaves no other trace under Wine)
//  - main prog: StartKelo(), WaitKeloWindow(), StopKelo()
//  - probe:     Probe runs probe.exe, a helper process whose windows log every message they
//               receive; create windows in it, make its threads hang, read and wait on its log
//  - input:     SendInput of mouse moves, buttons, wheel and keys
//  - dialogs:   message boxes of a process (text and caption)
//  - waiting:   WaitUntil() polls a condition while pumping the calling thread's messages
//  - recorder:  MessageRecorder, a top-level window of the test that records what it receives
//  - screen:    ScreenPixel(), SaveScreenshot()
//
// All waits take a time-out in milliseconds and return false when it runs out; none sleeps
// for a fixed time. A step that fails says on stderr what it saw (LastReport() repeats it for
// an assertion message).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/probe_protocol.h"

namespace harness {

// ---- reports -------------------------------------------------------------------------------

// Writes "harness: <text>" to stderr and keeps it as LastReport(): what a failed start or a
// wait that ran out saw, and any input the harness sent again after it observed a drop.
void Report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string LastReport();
// "error N (system text)" for a GetLastError() value.
std::string ErrorText(DWORD error);

// ---- paths and folders ---------------------------------------------------------------------

// Folder of the running test program, with a trailing backslash: all binaries are there.
std::wstring BinDir();
// BinDir() + name.
std::wstring BinPath(const wchar_t* name);

// A fresh empty folder under %TEMP%, deleted with its contents on destruction (what is still
// in use then, such as a hook DLL other processes keep mapped, is deleted by a later test).
class TestDir {
  public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;
    bool ok() const { return !path_.empty(); }
    // Folder path with a trailing backslash.
    const std::wstring& path() const { return path_; }
    // path() + name.
    std::wstring File(const wchar_t* name) const;
    // Copies BinPath(binName) into the folder, as `as` when given (e.g. a wrong DLL under the
    // hook DLL's name).
    bool Copy(const wchar_t* binName, const wchar_t* as = nullptr) const;
    // Writes bytes into a file of the folder.
    bool Write(const wchar_t* name, const std::string& bytes) const;
    // Reads a whole file of the folder ("" when missing).
    std::string Read(const wchar_t* name) const;

  private:
    std::wstring path_;
};

// ---- processes -----------------------------------------------------------------------------

class Process {
  public:
    Process() = default;
    ~Process(); // ends the process if it still runs (see End())
    Process(Process&& o) noexcept;
    Process& operator=(Process&& o) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool ok() const { return process_ != nullptr; }
    DWORD pid() const { return pid_; }
    DWORD tid() const { return tid_; } // main thread
    HANDLE handle() const { return process_; }
    // Waits for the end; true when it ended within the time.
    bool Wait(DWORD ms) const;
    bool Running() const;
    // Exit code once ended (STILL_ACTIVE while running).
    DWORD ExitCode() const;
    // Terminates (if running) and waits for the end: for a main program only where a test
    // simulates a crash, since Wine keeps a terminated program's hooks (and its DLL copy) in
    // every later process.
    void Terminate(UINT code = 1);
    // Ends a running process: a main program (StartKelo) by its exit command first, anything
    // else, or a main program that does not end within timeoutMs, by Terminate().
    void End(DWORD timeoutMs = 10000);
    // Marks the process as a main program that End() stops with its exit command.
    void EndsByExitCommand() { exitCommand_ = true; }
    // Gives up ownership without terminating.
    void Release();
    // Resumes the main thread of a process started with CREATE_SUSPENDED.
    bool Resume() const;

    // Internal: used by StartProcess.
    static Process Adopt(HANDLE process, HANDLE thread, DWORD pid, DWORD tid);

  private:
    HANDLE process_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD pid_ = 0;
    DWORD tid_ = 0;
    bool exitCommand_ = false;
};

// Starts exe (full path) with the argument string args (exe itself is quoted in front).
// cwd "" = the exe's folder. flags are CreateProcess flags (e.g. CREATE_SUSPENDED).
// desktop: STARTUPINFO.lpDesktop ("winsta0\\name"), null = the test's own.
// The process belongs to a job that ends it with the test program.
Process StartProcess(const std::wstring& exe, const std::wstring& args = L"",
                     const std::wstring& cwd = L"", DWORD flags = 0,
                     const wchar_t* desktop = nullptr);
// Ends every process started through this harness that still runs, and the processes they
// started in turn (all of them belong to the harness's job); main programs by their exit
// command first.
void TerminateAll();

// Runs exe to its end with this thread as its debugger and counts how often it calls
// module!function (a breakpoint on the function's first instruction), for calls that leave no
// other trace, such as MessageBeep under Wine (no sound device). ok is false when the process
// could not be started or the function not found; after timeoutMs it is terminated.
struct CallCount {
    bool ok = false;
    int calls = 0;
    DWORD exitCode = STILL_ACTIVE;
    DWORD pid = 0;
    DWORD tid = 0; // main thread
    bool timedOut = false;
};
CallCount RunCountingCalls(const std::wstring& exe, const std::wstring& args,
                           const std::wstring& cwd, const wchar_t* module, const char* function,
                           DWORD timeoutMs);

// Top-level windows of a process (hidden ones too unless visibleOnly).
std::vector<HWND> WindowsOfProcess(DWORD pid, bool visibleOnly = false);
// Waits for a top-level window of pid whose class is cls (null = any) and, when visibleOnly,
// that is visible. Returns null on time-out.
HWND WaitWindowOfProcess(DWORD pid, const wchar_t* cls, DWORD timeoutMs, bool visibleOnly = false);
std::wstring ClassOf(HWND h);
std::wstring TextOf(HWND h); // GetWindowTextW (same process) / WM_GETTEXT with time-out
DWORD PidOf(HWND h);

// ---- the main program ----------------------------------------------------------------------

// Starts Kelo64.exe from dir (the folder holds the binaries the test copied there).
Process StartKelo(const TestDir& dir, const std::wstring& args = L"",
                  const wchar_t* desktop = nullptr);
// The hidden main dialog of a running Kelo64 process ("#32770", top-level, its pid).
HWND WaitKeloWindow(DWORD pid, DWORD timeoutMs);
// Ends a running Kelo64 by its exit command (WM_COMMAND 1045 to its dialog) and waits,
// pumping this thread's messages (its last calls may go to a window of this thread); true
// when it ended by itself within the time (the exit code is then kelo.ExitCode()), otherwise
// it is terminated.
bool StopKelo(Process& kelo, DWORD timeoutMs = 10000);
// The main program has handled everything posted to it before the call: its thread finished
// its start-up and came to wait for input (WaitForInputIdle), then answered two sent WM_NULLs.
// False, with a report of what it saw (result, error, time taken), when that did not happen
// within timeoutMs.
bool SettleKelo(HWND wnd, DWORD timeoutMs = 10000);
// Full paths of every copy of the hook DLL mapped into process pid, for a failure message.
std::vector<std::wstring> HookDllsIn(DWORD pid);
// What a test sees of a main program, for a failure message: running or its exit code,
// whether its dialog answers, a message box it shows, the copies of the hook DLL in it and in
// the test process (copies of programs that ended without their exit command).
std::string DescribeKelo(const Process& kelo, HWND wnd);

// ---- message boxes -------------------------------------------------------------------------

struct MessageBoxInfo {
    HWND hwnd = nullptr;
    std::wstring caption;
    std::wstring text;
};
// Waits for a visible message box ("#32770" with a static text control) of process pid.
bool WaitMessageBox(DWORD pid, DWORD timeoutMs, MessageBoxInfo* out);
// Presses the box's button id (IDOK by default).
bool CloseMessageBox(HWND box, int buttonId = IDOK);

// ---- waiting -------------------------------------------------------------------------------

// Polls cond every few milliseconds, dispatching the calling thread's messages in between,
// until it is true (returns true) or timeoutMs passed (returns false).
bool WaitUntil(const std::function<bool()>& cond, DWORD timeoutMs);
// Lets the thread of window h answer a sent message of its own (so that a window a test makes
// hang on WM_NULL does not take it for the program's): it has then handled what was sent and
// posted to it before. Not its X events: under Wine a thread reads those (focus, pointer entry,
// key maps) and sends its own pending X requests, such as its focus change, only when its
// message queue is empty, which no message to it can wait for. False when it did not answer
// within timeoutMs.
bool Drain(HWND h, DWORD timeoutMs = 5000);
// Drain() for every thread of this desktop that owns a visible top-level window: late focus
// events then have made whatever foreground window they make.
void DrainAll(DWORD timeoutMs = 500);
// Waits until w is the foreground window and stays so once every window thread has handled
// its pending focus events; says what was in front instead when it runs out.
bool WaitForeground(HWND w, DWORD timeoutMs);
// Makes w the foreground window from the test (Wine has no foreground lock) and waits as
// WaitForeground; a late focus event that gives the foreground to another window meanwhile is
// seen and answered by making w the foreground again, with a report. For a test whose subject
// is not who brings the window to the front.
bool BringToFront(HWND w, DWORD timeoutMs);
// Dispatches the calling thread's pending messages for up to ms (a settle time for
// "nothing arrives" checks, never a wait for something to happen).
void PumpFor(DWORD ms);
// Dispatches every message in the calling thread's queue now, and what dispatching them
// posts: messages another thread posted before it was seen to be done (Probe::Flush), or
// input SendInput queued for this thread, are then handled.
void PumpPending();

// ---- the probe -----------------------------------------------------------------------------

constexpr wchar_t kProbeClass[] = L"KeloProbeWnd";

// One window to create in the probe.
struct WindowParams {
    std::wstring cls = kProbeClass; // a probe class (any new name) or a system class
    std::wstring title = L"probe";
    DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    DWORD exStyle = 0;
    RECT rect = {100, 100, 400,
                 300}; // left, top, right, bottom (parent client coords for children)
    HWND parent = nullptr;
    int id = 0;
    int thread = 0; // window thread of the probe (0 = main); give children their parent's thread
    uint32_t flags =
        0; // probe::PF_* (ellipse region, HTTRANSPARENT, layered, no log, no activate, scrolls)
    BYTE alpha = 255;                // with PF_LAYERED_ALPHA
    probe::ProbeScroll vscroll = {}; // bar = SB_VERT to set a range
    probe::ProbeScroll hscroll = {}; // bar = SB_HORZ to set a range
};

// A message as the probe logged it.
struct Msg {
    int64_t seq;
    HWND hwnd;
    UINT msg;
    DWORD tid;
    WPARAM wParam;
    LPARAM lParam;
    POINT pt;   // GetMessagePos
    DWORD time; // GetMessageTime
};
using MsgPred = std::function<bool(const Msg&)>;

class Probe {
  public:
    Probe() = default;
    ~Probe(); // asks the probe to quit, terminates it if it does not
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Starts probe.exe (from BinDir(), or exePath when given, e.g. a copy in a TestDir) and
    // waits until it is ready.
    bool Start(const std::wstring& exePath = L"");
    void Stop();
    bool ok() const { return log_ != nullptr; }
    DWORD pid() const { return proc_.pid(); }
    HANDLE process() const { return proc_.handle(); }
    const Process& proc() const { return proc_; }
    const std::wstring& path() const { return path_; } // full path of its program file
    HWND control() const;

    // Commands (synchronous). Each returns false / null on failure.
    HWND Create(const WindowParams& window);
    // Shorthands: a visible top-level probe window, a child of parent.
    HWND CreateTop(const RECT& rect, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                   DWORD exStyle = 0, int thread = 0);
    HWND CreateChild(HWND parent, const RECT& rect, int id, const std::wstring& cls = kProbeClass,
                     DWORD style = WS_CHILD | WS_VISIBLE, uint32_t flags = 0, int thread = 0);
    bool Destroy(HWND h);
    // hwnd's thread stops pumping messages for ms; returns once it has stopped (for a window of
    // thread 0 the control window hangs too, so later commands wait: hang other threads).
    bool Hang(HWND h, DWORD ms);
    bool HangThread(int thread, DWORD ms);
    bool SetCapture(HWND h);
    bool ReleaseCapture(HWND h);
    bool Focus(HWND h);
    bool Foreground(HWND h);
    // When msg arrives at h: swallow it returning result (count times; < 0 = always; only
    // during the next forMs when given, e.g. "stop answering WM_GETMINMAXINFO for 500 ms") ...
    bool Swallow(HWND h, UINT msg, LRESULT result = 0, int count = -1, DWORD forMs = 0);
    // ... or stop the thread for ms before answering it normally.
    bool Delay(HWND h, UINT msg, DWORD ms, int count = -1, DWORD forMs = 0);
    bool ClearRules(HWND h);
    bool Layered(HWND h, BYTE alpha, COLORREF key = 0, DWORD lwaFlags = LWA_ALPHA);
    bool Scroll(HWND h, int bar, int min, int max, int page, int pos);
    bool SetPos(HWND h, HWND insertAfter, const RECT& rect, UINT swpFlags);
    bool Show(HWND h, int cmd);
    bool SetText(HWND h, const std::wstring& text);
    // Scroll position of h's bar (SB_VERT / SB_HORZ), asked in its own thread: Wine keeps scroll
    // bar state inside the owning process, so GetScrollInfo from the test fails there. -1 = none.
    int ScrollPos(HWND h, int bar);
    // Thread `thread` shows a message box (MB_OK) and stays in it until it is closed.
    bool ShowMessageBox(const std::wstring& text, const std::wstring& caption, int thread = 1);
    DWORD ThreadId(int thread); // starts the thread if needed
    bool Quit();                // asks the probe to end and waits for it

    // The log. Sequence numbers grow by one per message; Mark() is the last one written, so
    // "after Mark()" means "from now on".
    int64_t Mark() const;
    // Messages with seq > since, optionally only of window h (null = all) and message msg
    // (0 = all).
    std::vector<Msg> Messages(int64_t since = 0, HWND h = nullptr, UINT msg = 0) const;
    // Waits for a message to h (null = any window) numbered msg (0 = any) with seq > since
    // that satisfies pred (null = any). Copies it to *out when given.
    bool WaitMessage(HWND h, UINT msg, DWORD timeoutMs, Msg* out = nullptr, int64_t since = 0,
                     const MsgPred& pred = nullptr) const;
    // True when h (null = any window) received no message msg (0 = any) matching pred with
    // seq > since during the next settleMs.
    bool NoMessage(HWND h, UINT msg, int64_t since, DWORD settleMs,
                   const MsgPred& pred = nullptr) const;
    // Posts a marker message to h and waits until h has received it: everything posted to h's
    // thread before has then been dispatched (input still waiting in its queue need not have).
    // Makes "nothing arrived" checks exact for posted messages: Flush(h), then
    // Messages(mark, h, msg).empty().
    bool Flush(HWND h, DWORD timeoutMs = 5000) const;
    // Records lost because the ring wrapped before they were read (should stay 0).
    int64_t Lost() const { return lost_; }

  private:
    LRESULT Command(probe::ProbeCmd cmd, probe::ProbeCommand& c);
    Process proc_;
    std::wstring path_;
    HANDLE map_ = nullptr;
    const probe::ProbeLogHeader* log_ = nullptr;
    mutable int64_t lost_ = 0;
};

// ---- input ---------------------------------------------------------------------------------

enum Button { kLeft, kRight, kMiddle, kX1, kX2 };

// SetCursorPos, then an absolute SendInput move to (x, y) screen coordinates, then
// SetCursorPos again (absolute input may land a pixel off); waits until GetCursorPos is there.
// Wine: once a low-level mouse hook exists, injected moves alone no longer move the pointer.
// Wine: a thread that handles the pointer's entry into its window then releases every
// injected key the X server does not hold (all of them). So after the move the threads of the
// window under the pointer and of the foreground window are drained (Drain()) and the
// modifiers held before are checked; one that was dropped is pressed again (an extra
// WM_KEYDOWN, as an auto-repeat, and a report), so Shift+wheel or Ctrl+drag work as on Windows.
bool MouseMove(int x, int y);
bool MouseButton(Button b, bool down);
// A button event that carries its position (x, y): under Wine a thread that reads its pointer
// events late (see Drain) puts the cursor back for a moment where the pointer entered its
// window before, and a bare button event lands where the cursor is then.
bool MouseButtonAt(int x, int y, Button b, bool down);
// Move, press, release; the button events carry (x, y), so that a pointer event a thread
// reads late, which puts the cursor back for a moment under Wine, cannot send them elsewhere.
bool Click(int x, int y, Button b = kLeft);
// Move to (x, y), then one wheel event of delta (WHEEL_DELTA = one notch) that carries (x, y).
bool Wheel(int x, int y, int delta, bool horizontal = false);
// Key down / up by virtual key (scan code filled in; extended keys flagged).
bool Key(WORD vk, bool down);
// Presses vk for a test that then acts with it held (Ctrl+click): once the input threads are
// drained it is checked to be down, and pressed again if Wine dropped it (with a report).
bool HoldKey(WORD vk);
// After an action done with vk held (HoldKey) and before the test releases it: true when vk is
// still down; otherwise Wine released it (see Drain: a thread that reads a focus or pointer
// event late makes Wine release every injected key X does not hold), which is reported. A test
// that saw its action done without the key does it again; one whose key stayed down has its
// answer.
bool HeldThrough(WORD vk, const char* action);
// Presses keys in order and releases them in reverse: KeyChord({VK_CONTROL, 'A'}). Before the
// last key goes down, the foreground thread and the one under the pointer are drained and the
// keys before it are checked to be down (Wine releases them on a late focus or pointer event);
// a dropped one is pressed again with a report.
bool KeyChord(std::initializer_list<WORD> keys);
// Releases every modifier key and mouse button that is still down (a failed test may leave
// one pressed, and the key state outlives the test program): call it in a fixture's TearDown.
void ReleaseInput();
// Center of a window's rectangle in screen coordinates.
POINT CenterOf(HWND h);

// ---- looking at the screen -----------------------------------------------------------------

// Colour of a screen pixel (CLR_INVALID when it cannot be read).
COLORREF ScreenPixel(int x, int y);
// Writes the whole screen as a 24-bit .bmp file, for looking at a failure afterwards.
bool SaveScreenshot(const std::wstring& path);
// Writes 0xRRGGBB pixels (rows from the top) as a PNG file.
bool SavePng(const std::wstring& path, int width, int height, const std::vector<uint32_t>& rgb);
// Writes a rectangle of the screen as a PNG file.
bool SaveScreenPng(const std::wstring& path, const RECT& area);
// Folder for pictures a person looks at after the run (build tree's "artefacts", created on
// demand), with a trailing backslash.
std::wstring ArtefactDir();

// ---- recording in the test process ---------------------------------------------------------

// A hidden top-level window of the calling thread that records every message it receives
// (optionally only msg). Broadcasts reach it; pump with WaitUntil().
class MessageRecorder {
  public:
    struct Rec {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    explicit MessageRecorder(UINT onlyMsg = 0);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    HWND hwnd() const { return hwnd_; }
    const std::vector<Rec>& records() const { return recs_; }
    void Clear() { recs_.clear(); }
    using RecPred = std::function<bool(const Rec&)>;
    // Waits (pumping) until a record of msg (matching pred when given) exists; returns the index
    // of the first or -1.
    int WaitFor(UINT msg, DWORD timeoutMs, const RecPred& pred = nullptr);
    // Records of msg matching pred (null = all) so far.
    size_t Count(UINT msg, const RecPred& pred = nullptr) const;

  private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l);
    HWND hwnd_ = nullptr;
    UINT only_ = 0;
    std::vector<Rec> recs_;
};

} // namespace harness

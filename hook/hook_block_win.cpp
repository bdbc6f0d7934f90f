// Where the block the hooks act on comes from. Each process that installs hooks writes a
// block of its own, a named file mapping; one of them is published in the DLL's shared
// section, and every process maps that one read-only. The shared section is writable by any
// process that maps the DLL, so a publication is taken only when the block repeats it in its
// header and its publisher is a living process of this one's integrity or higher (a lower one
// cannot write where the hooks read on Windows). A process keeps the block it follows until a
// new publication passes, so a publication overwritten with anything else changes nothing; the
// publisher writes its own back whenever its hooks find it changed.
#include "hook/hook_shared_win.h"

#include <initializer_list>

namespace {

const HookBlock kNoBlock = {};

// Views are never unmapped while the DLL is loaded: another thread of the process may still
// be reading one it took a moment ago. The handle of the block followed stays open, so that a
// later main program finds what an ended one left (Wine drops a name with its last handle).
const HookBlock* MapPublished(LONG64 pub, HANDLE* mapping) {
    WChar name[kHookBlockNameSize];
    if (!HookBlockName(static_cast<uint64_t>(pub), name)) return nullptr;
    HANDLE m = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    if (!m) return nullptr;
    // A smaller section cannot be mapped at the block's size.
    const HookBlock* b =
        static_cast<const HookBlock*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, sizeof(HookBlock)));
    if (b && !HookBlockHeaderMatches(b->header, static_cast<uint64_t>(pub), sizeof(HookBlock))) {
        UnmapViewOfFile(b);
        b = nullptr;
    }
    if (b && mapping)
        *mapping = m;
    else
        CloseHandle(m);
    return b;
}

// The mandatory integrity level of a process, 0 when it cannot be read.
DWORD IntegrityOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return 0;
    union {
        TOKEN_MANDATORY_LABEL label;
        BYTE bytes[64];
    } buf;
    DWORD n = 0;
    DWORD rid = 0;
    if (GetTokenInformation(token, TokenIntegrityLevel, &buf, sizeof buf, &n)) {
        PSID sid = buf.label.Label.Sid;
        const UCHAR count = *GetSidSubAuthorityCount(sid);
        if (count) rid = *GetSidSubAuthority(sid, count - 1);
    }
    CloseHandle(token);
    return rid;
}

// A living process, not this one, whose integrity is not below this process's.
bool PublisherTrusted(DWORD pid) {
    if (!pid || pid == GetCurrentProcessId()) return false;
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!p) return false;
    bool ok = WaitForSingleObject(p, 0) == WAIT_TIMEOUT;
    if (ok) {
        const DWORD theirs = IntegrityOf(p);
        const DWORD mine = IntegrityOf(GetCurrentProcess());
        ok = !theirs || !mine || theirs >= mine;
    }
    CloseHandle(p);
    return ok;
}

void Lock() {
    while (InterlockedCompareExchange(&g_local.following, 1, 0) != 0)
        Sleep(0);
}
void Unlock() {
    InterlockedExchange(&g_local.following, 0);
}

// A new publication: taken when it passes; otherwise remembered, and this process's own
// written back while it publishes.
void Follow(LONG64 pub) {
    // Hook procedures never wait: another thread is on it, and this call keeps the old block.
    if (InterlockedCompareExchange(&g_local.following, 1, 0) != 0) return;
    const HookBlock* b = nullptr;
    HANDLE mapping = nullptr;
    if (pub != g_local.minePub) {
        b = MapPublished(pub, &mapping);
        if (b && !PublisherTrusted(b->header.pid)) {
            UnmapViewOfFile(b);
            CloseHandle(mapping);
            b = nullptr;
        }
    }
    if (b) {
        if (g_local.blockMapping) CloseHandle(g_local.blockMapping);
        g_local.blockMapping = mapping;
        // Another process took over while this one held no hook.
        g_local.publishing = false;
        g_local.block = b;
        g_local.blockPub = pub;
    } else {
        g_local.rejectedPub = pub;
        if (g_local.publishing) g_area.publication = g_local.minePub;
    }
    Unlock();
}

HookBlock* CreateMine(const HookBlock* from) {
    const DWORD pid = GetCurrentProcessId();
    // The serial keeps a name taken by anyone else (a block of an earlier process of this id,
    // or one made to catch this one) from being used.
    DWORD serial = GetTickCount();
    for (int attempt = 0; attempt < 16; ++attempt, serial = serial * 69069u + 1) {
        const uint64_t pub = HookBlockPublication(pid, serial);
        WChar name[kHookBlockNameSize];
        HookBlockName(pub, name);
        HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(HookBlock), name);
        if (!m) return nullptr;
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(m);
            continue;
        }
        void* v = MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, sizeof(HookBlock));
        if (!v) {
            CloseHandle(m);
            return nullptr;
        }
        HookBlock* b = static_cast<HookBlock*>(v);
        // What an ended or idle publisher left (its stale owners, what its remapper held) is
        // cleaned up from here, as if it had been this process's own.
        if (from) *b = *from;
        b->header = {kHookBlockMagic, sizeof(HookBlock), pid, serial};
        // The handle stays open for the name: Wine drops the name with the last handle.
        g_local.mineMapping = m;
        g_local.minePub = static_cast<LONG64>(pub);
        g_local.mine = b;
        return b;
    }
    return nullptr;
}

void ClearClaims() {
    const LONG pid = static_cast<LONG>(GetCurrentProcessId());
    for (HookClaim& c : g_area.claims)
        if (c.pid == pid) c.pid = 0;
}

} // namespace

const HookBlock& Block() {
    const LONG64 pub = g_area.publication;
    if (pub != g_local.blockPub) {
        if (pub != g_local.rejectedPub)
            Follow(pub);
        else if (g_local.publishing)
            g_area.publication = g_local.minePub;
    }
    const HookBlock* b = g_local.block;
    return b ? *b : kNoBlock;
}

bool Publishing() {
    Block();
    return g_local.publishing;
}

bool AnyOwnerAlive(const HookBlock& b) {
    for (const HookOwner* k : {&b.getMsg, &b.callWnd, &b.mouse, &b.debug, &b.ll})
        if (k->owner && OwnerAlive(*k)) return true;
    return false;
}

HookBlock* MineToWrite() {
    const HookBlock& current = Block();
    if (g_local.publishing) return g_local.mine;
    const bool free = !AnyOwnerAlive(current);
    Lock();
    HookBlock* mine = g_local.mine;
    if (!mine) {
        const HookBlock* from = nullptr;
        if (free) {
            from = &current != &kNoBlock ? &current : nullptr;
            // A publisher that ended fails the checks, but what it left is still to be
            // cleaned.
            if (!from) from = MapPublished(g_area.publication, nullptr);
        }
        mine = CreateMine(from);
    }
    if (mine && free) {
        g_local.block = mine;
        g_local.blockPub = g_local.minePub;
        g_local.publishing = true;
        ClearClaims();
        // Whole and after the block: a reader that sees the name finds it complete.
        InterlockedExchange64(&g_area.publication, g_local.minePub);
    }
    Unlock();
    return mine;
}

bool ClaimedByAnother(int kind) {
    static HookOwner HookBlock::*const kMember[ClaimCount] = {
        &HookBlock::getMsg, &HookBlock::callWnd, &HookBlock::mouse, &HookBlock::debug,
        &HookBlock::ll};
    const HookClaim& c = g_area.claims[kind];
    const DWORD pid = static_cast<DWORD>(c.pid);
    const uint32_t serial = static_cast<uint32_t>(c.serial);
    const HWND owner = reinterpret_cast<HWND>(c.owner);
    if (!pid || pid == GetCurrentProcessId() || !owner || !IsWindow(owner) ||
        WindowPid(owner) != pid)
        return false;
    // The claimant's own block must say so: a claim is only a pointer to it.
    HANDLE mapping = nullptr;
    const HookBlock* b =
        MapPublished(static_cast<LONG64>(HookBlockPublication(pid, serial)), &mapping);
    if (!b) return false;
    const HookOwner& k = b->*kMember[kind];
    const bool held = k.owner == owner && OwnerAlive(k);
    UnmapViewOfFile(b);
    CloseHandle(mapping);
    return held;
}

void SetClaim(int kind, HWND owner) {
    HookClaim& c = g_area.claims[kind];
    const LONG pid = static_cast<LONG>(GetCurrentProcessId());
    if (!owner) {
        if (c.pid == pid) c.pid = 0;
        return;
    }
    if (g_local.publishing) return;
    c.pid = 0;
    c.owner = reinterpret_cast<LONG64>(owner);
    c.serial = static_cast<LONG>(g_local.minePub);
    c.pid = pid;
}

void ReleaseBlockViews() {
    if (g_local.mine && g_local.mine != g_local.block) UnmapViewOfFile(g_local.mine);
    if (g_local.block) UnmapViewOfFile(g_local.block);
    for (HANDLE h : {g_local.mineMapping, g_local.blockMapping})
        if (h) CloseHandle(h);
    g_local.blockMapping = nullptr;
    g_local.mine = nullptr;
    g_local.mineMapping = nullptr;
    g_local.block = nullptr;
    g_local.publishing = false;
}

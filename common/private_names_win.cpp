/*
 * Builds object names inside a private namespace whose boundary holds the user's SID and the
 * integrity level of this process. The first PrivateObjectName call binds the kernel32 functions,
 * builds the boundary, creates or opens the namespace, and remembers the outcome for the life of
 * the process. Later calls only format the name. If a step of the opening fails, the plain name is
 * used from then on.
 */
#include "common/private_names.h"

#include "common/strutil.h"
#include "common/system_dll.h"

namespace {

constexpr wchar_t kNamespace[] = L"Kelo64";

// Bound by name: the functions came with Windows 6.0 (the integrity label with 6.1), and the
// programs still start on older systems.
struct NamespaceApi {
    HANDLE(WINAPI* createBoundary)(LPCWSTR, ULONG);
    BOOL(WINAPI* addSid)(HANDLE*, PSID);
    BOOL(WINAPI* addLabel)(HANDLE*, PSID);
    HANDLE(WINAPI* createNamespace)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
    HANDLE(WINAPI* openNamespace)(LPVOID, LPCWSTR);
    VOID(WINAPI* deleteBoundary)(HANDLE);
};

bool BindNamespaceApi(NamespaceApi* api) {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return false;
    const ProcSlot slots[] = {
        {"CreateBoundaryDescriptorW", &api->createBoundary},
        {"AddSIDToBoundaryDescriptor", &api->addSid},
        {"AddIntegrityLabelToBoundaryDescriptor", &api->addLabel},
        {"CreatePrivateNamespaceW", &api->createNamespace},
        {"OpenPrivateNamespaceW", &api->openNamespace},
        {"DeleteBoundaryDescriptor", &api->deleteBoundary},
    };
    return BindProcs(kernel, slots, sizeof slots / sizeof slots[0]);
}

// The user's SID and the integrity level's label of this process's token.
bool AddTokenSids(const NamespaceApi& api, HANDLE* boundary) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    // The token data is a structure followed by the SID it points to, so each buffer has room for
    // both, and the SID pointers are good only while the buffers live.
    alignas(8) BYTE user[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)];
    alignas(8) BYTE label[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_MANDATORY_LABEL)];
    DWORD n = 0;
    bool ok = GetTokenInformation(token, TokenUser, user, sizeof user, &n) &&
              GetTokenInformation(token, TokenIntegrityLevel, label, sizeof label, &n);
    CloseHandle(token);
    return ok && api.addSid(boundary, reinterpret_cast<TOKEN_USER*>(user)->User.Sid) &&
           api.addLabel(boundary, reinterpret_cast<TOKEN_MANDATORY_LABEL*>(label)->Label.Sid);
}

HANDLE OpenNamespace() {
    NamespaceApi api;
    if (!BindNamespaceApi(&api)) return nullptr;
    HANDLE boundary = api.createBoundary(kNamespace, 0);
    if (!boundary) return nullptr;
    HANDLE ns = nullptr;
    // Without both SIDs in the boundary no namespace is created. The boundary goes in by address
    // because the adding functions may update the handle.
    if (AddTokenSids(api, &boundary)) {
        ns = api.createNamespace(nullptr, boundary, kNamespace);
        // Another process of the same user and level may have created it first; the same boundary
        // then opens it.
        if (!ns && GetLastError() == ERROR_ALREADY_EXISTS)
            ns = api.openNamespace(boundary, kNamespace);
    }
    // The boundary is needed only to create or open; the namespace handle stays valid without it.
    api.deleteBoundary(boundary);
    return ns;
}

} // namespace

int PrivateObjectName(const wchar_t* name, wchar_t* out, int cap) {
    // Opened once; never closed, since closing it would take the names with it.
    static int state; // 0 not tried, 1 open, -1 unavailable
    if (!state) state = OpenNamespace() ? 1 : -1;
    // The prefix counts the backslash: 6 units of "Kelo64" and 1 make 7, so a 9-unit name needs a
    // cap of at least 17 with the terminator.
    const int prefix = state > 0 ? StringLengthW(kNamespace) + 1 : 0;
    const int len = StringLengthW(name);
    if (!out || prefix + len + 1 > cap) {
        // A buffer that is too small is left holding an empty string, not a cut name.
        if (out && cap > 0) out[0] = 0;
        return 0;
    }
    if (prefix) {
        CopyStringN(out, kNamespace, cap);
        out[prefix - 1] = L'\\';
    }
    out[prefix] = 0;
    CopyStringN(out + prefix, name, cap - prefix);
    return prefix + len;
}

// Benchmark under Wine (scripts/bench-memory): loads a DLL as the system does for a hook and
// prints the address range of its image, then waits until the file DONE exists (at most 30 s)
// so that the script can read what the kernel counts for that range in /proc/PID/smaps.
//
//   dll_memory DLL DONE
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dll_memory DLL DONE\n");
        return 2;
    }
    wchar_t path[MAX_PATH], done[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, path, MAX_PATH);
    MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, done, MAX_PATH);
    HMODULE dll = LoadLibraryW(path);
    if (!dll) {
        std::fprintf(stderr, "dll_memory: cannot load %s\n", argv[1]);
        return 1;
    }
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(dll);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(dll) +
                                                               dos->e_lfanew);
    const unsigned long long lo = reinterpret_cast<unsigned long long>(dll);
    std::printf("image %llx %llx file-alignment %lu\n", lo, lo + nt->OptionalHeader.SizeOfImage,
                static_cast<unsigned long>(nt->OptionalHeader.FileAlignment));
    std::fflush(stdout);
    for (int i = 0; i < 3000 && GetFileAttributesW(done) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(10);
    return 0;
}

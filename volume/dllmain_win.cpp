// Entry point and COM set-up of the volume DLL.
#include <objbase.h>

#include "volume/sndctl64.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" {

HRESULT WINAPI VolCoInitialize(LPVOID reserved) {
    return CoInitialize(reserved);
}

void WINAPI VolCoUninitialize() {
    CoUninitialize();
}

} // extern "C"

// fakeaudio.dll: the Core Audio stand-in as the in-process server of CLSID_MMDeviceEnumerator,
// registered in the test prefix in place of the system's, with its state shared by all
// processes.
#include "tests/fake_audio/fake_audio_shared.h"

extern "C" HRESULT WINAPI FakeGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualGUID(clsid, vol_ids::kMMDeviceEnumerator)) return CLASS_E_CLASSNOTAVAILABLE;
    // Never unloaded: its threads and objects live as long as the process.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&FakeGetClassObject), &self);
    if (!fake::InstallShared()) return E_FAIL;
    return fake::ClassFactory()->QueryInterface(iid, out);
}

extern "C" HRESULT WINAPI FakeCanUnloadNow() {
    return S_FALSE;
}

// Linked into the Windows module only.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    // The host starts and ends many threads, and none of them concerns the module.
    DisableThreadLibraryCalls(module);
    // The thread library linked into the module takes a TLS slot, handles and memory that it never gives back, so each
    // unload would lose them, and a process runs out of TLS slots after about a thousand loads. Once loaded, the module
    // therefore stays until the process ends; a later load finds it as it was left.
    HMODULE self;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&DllMain), &self);
    return TRUE;
}

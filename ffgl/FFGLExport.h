// How the two entry points leave the module: undecorated C names, visible on every platform.
#pragma once

#if defined(_WIN32)
#define FF_EXPORT extern "C" __declspec(dllexport)
#define FF_CALL __stdcall  // ignored by x64, kept for the interface's declared convention
#else
#define FF_EXPORT extern "C" __attribute__((visibility("default")))
#define FF_CALL
#endif

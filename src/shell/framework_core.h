#pragma once
// The framework core: the window, the device and the main loop around the game, and the
// HRESULT vocabulary its callers share.
#include <cstdint>

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// True when current device settings exist and say windowed.
bool ShellIsWindowed();
// Switches between windowed and full screen (full screen at the game's chosen size).
HRESULT ShellToggleFullScreen();

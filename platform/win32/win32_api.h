#pragma once

// The one way this backend includes the Windows headers. The A functions are
// called by name, so the generic macros that would rename our own methods
// (Workspace::SetCurrentDirectory) are taken back out.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif

// <windows.h> first: the others build on its types.
#include <windows.h>

#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#undef SetCurrentDirectory
#undef GetCurrentDirectory

#pragma once

// Shared by resources/tavorin.rc and the code that loads the resources; the
// resource compiler reads this file too, so it holds #defines only.

#define IDI_TAVORIN 1
// Toolbar strips, one per glyph size: 16, 20, 24 and 32 pixels.
#define IDB_TOOLBAR_16PX 101
#define IDB_TOOLBAR_20PX 102
#define IDB_TOOLBAR_24PX 103
#define IDB_TOOLBAR_32PX 104
// The help page, for systems without a WinHelp viewer.
#define IDR_HELP_PAGE 201

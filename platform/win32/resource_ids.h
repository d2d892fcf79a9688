#pragma once

// Shared by resources/tavorin.rc and the code that loads the resources; the
// resource compiler reads this file too, so it holds #defines only.

#define IDI_TAVORIN 1
#define IDB_TOOLBAR 101
#define IDB_TOOLBAR32 102

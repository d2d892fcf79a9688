// The real main window under Wine while a batch runs on its worker thread:
// the suite every main window passes, on this one.

#include "tests/conformance/long_work_conformance.h"
#include "tests/win32/window_driver_win32.h"

namespace tavorin::testing {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, SlowBatchConformance, Win32WindowDriver, WindowName);

}  // namespace
}  // namespace tavorin::testing

// Long work through the real Qt window on a slowed disk: the suite every
// main window passes, on this one.

#include "tests/conformance/long_work_conformance.h"
#include "tests/qt/window_driver_qt.h"

namespace tavorin::testing {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, SlowBatchConformance, QtWindowDriver, WindowName);

}  // namespace
}  // namespace tavorin::testing

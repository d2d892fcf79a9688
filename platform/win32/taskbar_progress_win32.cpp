/*
 * Shows the progress of a StatusLine on the window's task bar button through the shell's
 * ITaskbarList3 object. ButtonCreated makes that object each time the shell announces a button,
 * and Show then mirrors each line onto it. Without the object Show does nothing, so a failed
 * creation costs only the display. State and values are remembered, so the shell is called only on
 * a change.
 */
#include "platform/win32/taskbar_progress_win32.h"

#include <objbase.h>
#include <shobjidl.h>

namespace tavorin {

UINT Win32TaskbarProgress::ButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageA("TaskbarButtonCreated");
  return message;
}

Win32TaskbarProgress::~Win32TaskbarProgress() {
  Release();
  // Balances the successful CoInitializeEx, and only after Release, since a COM object must not be
  // used once its apartment is gone.
  if (comStarted_) CoUninitialize();
}

void Win32TaskbarProgress::Release() {
  if (list_ != nullptr) list_->Release();
  list_ = nullptr;
  state_ = State::None;
}

void Win32TaskbarProgress::ButtonCreated(HWND window) {
  window_ = window;
  // A restarted shell makes a new button: the old object speaks to nothing.
  Release();
  if (!comStarted_) {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already started on this thread, and still to be balanced.
    comStarted_ = started == S_OK || started == S_FALSE;
  }
  void* list = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              &list)) ||
      list == nullptr)
    return;
  list_ = static_cast<ITaskbarList3*>(list);
  if (FAILED(list_->HrInit())) Release();
}

void Win32TaskbarProgress::Show(const StatusLine& line) {
  if (list_ == nullptr) return;
  const State state = !line.progress    ? State::None
                      : line.total == 0 ? State::Indeterminate
                                        : State::Normal;
  if (state != state_) {
    const TBPFLAG flag = state == State::None            ? TBPF_NOPROGRESS
                         : state == State::Indeterminate ? TBPF_INDETERMINATE
                                                         : TBPF_NORMAL;
    list_->SetProgressState(window_, flag);
    state_ = state;
    // Forgetting the values makes the first one after a change go out: Normal needs a nonzero
    // total, which then differs from 0.
    done_ = total_ = 0;
  }
  if (state == State::Normal && (line.done != done_ || line.total != total_)) {
    done_ = line.done;
    total_ = line.total;
    list_->SetProgressValue(window_, done_, total_);
  }
}

}  // namespace tavorin

// The Windows program's entry: the application object's title and help file,
// the main window, the hidden About box, and the message loop. Files named on
// the command line arrive as a drop would.

#include "platform/win32/about_box_win32.h"
#include "platform/win32/disk_reader_win32.h"
#include "platform/win32/file_dates_win32.h"
#include "platform/win32/file_system_win32.h"
#include "platform/win32/journal_storage_win32.h"
#include "platform/win32/main_window_win32.h"
#include "platform/win32/settings_hive_win32.h"
#include "platform/win32/workspace_win32.h"
#include "ui/form_layout.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  tavorin::ApplicationInfo application;
  application.title = tavorin::kApplicationTitle;
  application.helpFile = tavorin::kHelpFileName;

  // Before the window loads the settings, which move the working directory
  // away from the one relative names mean.
  const std::vector<std::string> files = tavorin::CommandLineFiles(GetCommandLineW());

  tavorin::Win32FileSystem fileSystem;
  tavorin::Win32Workspace workspace;
  tavorin::Win32RegistryHive hive;
  tavorin::Win32MainWindow mainForm(instance, application, fileSystem, workspace, hive);
  tavorin::Win32DiskReader diskReader;
  tavorin::Win32FileDateReader dateReader;
  tavorin::Win32JournalStorage journal(tavorin::DefaultJournalFolder());
  mainForm.Form().SetDiskReader(&diskReader);
  mainForm.Form().SetFileDateReader(&dateReader);
  mainForm.Form().SetUndoJournal(&journal);
  if (!mainForm.Create()) return 1;
  tavorin::Win32AboutBox aboutBox(instance);
  if (aboutBox.Create(mainForm.Handle())) mainForm.SetAboutBox(&aboutBox);
  mainForm.Show(showCommand);
  mainForm.DropPaths(files);
  return tavorin::RunMessageLoop(mainForm);
}

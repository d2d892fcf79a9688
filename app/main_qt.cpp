// The Linux program: the application, Form1 and the hidden About box, then
// the message loop.

#include <QApplication>
#include <QVariant>

#include <cstdio>
#include <cstdlib>

#include "about/about_box.h"
#include "platform/posix/disk_reader_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "platform/posix/workspace_posix.h"
#include "platform/qt/about_box_qt.h"
#include "platform/qt/main_window_qt.h"
#include "platform/qt/settings_hive_qt.h"
#include "ui/form_layout.h"
#include "ui/main_form.h"

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Without a display Qt aborts with a long plugin message; say plainly what
// is missing instead.
bool HasDisplay() {
  return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") ||
         EnvironmentSet("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "tavorin: no display to open the window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set).\n"
                 "Start it from a desktop session, or under a virtual X server:\n"
                 "  xvfb-run -a %s\n",
                 argc > 0 ? argv[0] : "tavorin");
    return 1;
  }

  QApplication application(argc, argv);
  // The title the desktop lists the program under. Not the display name:
  // Qt would append that to every window title, and box titles are exact.
  application.setApplicationName(QString::fromLatin1(tavorin::kApplicationTitle));
  application.setOrganizationName(QStringLiteral("Kelvane"));
  // The application's own help file, a bare name; Form1 has its own beside
  // the start directory, which is the one help asks for.
  application.setProperty("helpFile", QString::fromLatin1(tavorin::kHelpFileName));
  application.setFont(tavorin::Form1Font());

  tavorin::PosixWorkspace workspace;
  tavorin::PosixFileSystem fileSystem;
  tavorin::QtSettingsHive hive;

  tavorin::QtMainWindow form1(workspace, fileSystem, hive);
  tavorin::PosixDiskReader diskReader;
  tavorin::PosixJournalStorage journal(tavorin::DefaultJournalFolder());
  form1.Form().SetDiskReader(&diskReader);
  form1.Form().SetUndoJournal(&journal);
  application.setWindowIcon(form1.windowIcon());
  form1.Create();

  tavorin::TAboutBox aboutLogic;
  tavorin::QtAboutBox aboutBox(aboutLogic);
  form1.SetAboutHandler([&aboutBox] { aboutBox.ShowBox(); });

  form1.show();
  return application.exec();
}

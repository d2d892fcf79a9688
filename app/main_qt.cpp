// The Linux program: the application, MainForm and the hidden About box, then
// the message loop. Files named on the command line arrive as a drop would.

#include <QApplication>
#include <QVariant>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "about/about_box.h"
#include "platform/posix/disk_reader_posix.h"
#include "platform/posix/file_dates_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "platform/posix/workspace_posix.h"
#include "platform/qt/about_box_qt.h"
#include "platform/qt/layout_scale_qt.h"
#include "platform/qt/main_window_qt.h"
#include "platform/qt/settings_hive_qt.h"
#include "tavorin_version.h"
#include "ui/command_line.h"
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

std::string UsageText(const char* programName) {
  std::string text = "Usage: ";
  text += programName;
  text +=
      " [FILE]...\n"
      "Rename a batch of files into one numbered series.\n"
      "\n"
      "Opens the Tavorin window. FILEs given are listed in it as if they had\n"
      "been dropped on the window; nothing is renamed until you say so.\n"
      "\n"
      "  -h, --help     show this help and exit\n"
      "      --version  show the version and exit\n"
      "      --         take every later argument as a file\n"
      "\n"
      "The standard options of Qt programs (-style, -platform, ...) work as well.\n"
      "Settings live in ~/.config/Kelvane/Tavorin.conf. See tavorin(1).\n";
  return text;
}

// Prints to standard output; a failed write (a full disk, a closed pipe)
// is an error, not a silent success.
int PrintAndExit(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0;
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}

std::vector<std::string> Arguments(int from, int to, char** argv) {
  std::vector<std::string> args;
  for (int i = from; i < to; ++i) args.emplace_back(argv[i]);
  return args;
}

// The options Qt 6 takes out of the arguments itself (QApplication,
// QGuiApplication and the X11 platform), so that ours can be told from
// strangers before Qt starts, which needs a display. Qt has the last word
// once it runs.
constexpr tavorin::ToolkitOption kQtOptions[] = {
    {"-platform", true},      {"-platformpluginpath", true},
    {"-platformtheme", true}, {"-plugin", true},
    {"-qmljsdebugger", true}, {"-qwindowgeometry", true},
    {"-qwindowicon", true},   {"-qwindowtitle", true},
    {"-session", true},       {"-style", true},
    {"-stylesheet", true},    {"-display", true},
    {"-geometry", true},      {"-title", true},
    {"-name", true},          {"-visual", true},
    {"-reverse", false},      {"-widgetcount", false},
    {"-testability", false},  {"-nograb", false},
    {"-dograb", false},
};

int UnknownOption(const char* programName, const std::string& option) {
  std::fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help'.\n", programName, option.c_str(),
               programName);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* programPath = argc > 0 ? argv[0] : "tavorin";
  const char* slash = std::strrchr(programPath, '/');
  const char* programName = slash != nullptr ? slash + 1 : programPath;
  // The options come before anything that needs a display.
  const tavorin::CommandLine asked = tavorin::ParseCommandLine(
      tavorin::WithoutToolkitOptions(Arguments(1, argc, argv), kQtOptions));
  if (asked.action == tavorin::CommandLine::Action::Help)
    return PrintAndExit(UsageText(programName));
  if (asked.action == tavorin::CommandLine::Action::Version)
    return PrintAndExit(tavorin::VersionText());
  if (asked.action == tavorin::CommandLine::Action::BadOption)
    return UnknownOption(programName, asked.badOption);

  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "tavorin: no display to open the window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set).\n"
                 "Start it from a desktop session, or under a virtual X server:\n"
                 "  xvfb-run -a %s\n",
                 programPath);
    return 1;
  }

  // Qt takes its own options out of the arguments before "--" only; what
  // follows "--" is files, whatever they are called.
  int end = 1;
  while (end < argc && std::string(argv[end]) != "--") ++end;
  int qtArgc = end;
  QApplication application(qtArgc, argv);
  std::vector<std::string> rest = Arguments(1, qtArgc, argv);
  if (end < argc) {
    const std::vector<std::string> files = Arguments(end, argc, argv);
    rest.insert(rest.end(), files.begin(), files.end());
  }
  const tavorin::CommandLine line = tavorin::ParseCommandLine(rest);
  if (line.action == tavorin::CommandLine::Action::BadOption)
    return UnknownOption(programName, line.badOption);
  // The title the desktop lists the program under. Not the display name:
  // Qt would append that to every window title, and box titles are exact.
  application.setApplicationName(QString::fromLatin1(tavorin::kApplicationTitle));
  application.setOrganizationName(QStringLiteral(TAVORIN_VENDOR));
  // The application's own help file, a bare name; MainForm has its own beside
  // the start directory, which is the one help asks for.
  application.setProperty("helpFile", QString::fromLatin1(tavorin::kHelpFileName));
  // Dialogs and boxes at the desktop's text size, as the main window.
  application.setFont(
      tavorin::MainFormFont(tavorin::qt::LayoutScale(QGuiApplication::primaryScreen())));
  // Lets a Wayland desktop match the window to its menu entry and icon.
  application.setDesktopFileName(QStringLiteral(TAVORIN_APP_ID));

  tavorin::PosixWorkspace workspace;
  // Relative names mean the folder the program was started in; loading the
  // settings moves the working directory elsewhere.
  const std::string startedIn = workspace.CurrentDirectory();
  std::vector<std::string> fullPaths;
  for (const std::string& file : line.files)
    fullPaths.push_back(tavorin::FullPath(file, startedIn));
  // A name that is not a file would only come back as "not found" from the
  // batch; say so now, once, where the user typed it.
  const tavorin::ListableFiles listable =
      tavorin::SortOutFiles(line.files, fullPaths, tavorin::KindOfPath, programName);
  for (const std::string& complaint : listable.complaints)
    std::fprintf(stderr, "%s\n", complaint.c_str());
  const std::vector<std::string>& files = listable.files;

  tavorin::PosixFileSystem fileSystem;
  tavorin::QtSettingsHive hive;

  // Made before the window, so they outlive a batch its closing waits for.
  tavorin::PosixDiskReader diskReader;
  tavorin::PosixFileDateReader dateReader;
  tavorin::PosixJournalStorage journal(tavorin::DefaultStateHome());
  tavorin::QtMainWindow mainForm(workspace, fileSystem, hive);
  mainForm.Form().SetDiskReader(&diskReader);
  mainForm.Form().SetFileDateReader(&dateReader);
  mainForm.Form().SetUndoJournal(&journal);
  application.setWindowIcon(mainForm.windowIcon());
  mainForm.Create();

  tavorin::AboutBox aboutLogic;
  tavorin::QtAboutBox aboutBox(aboutLogic);
  mainForm.SetAboutBox(&aboutBox);

  mainForm.show();
  if (!files.empty()) mainForm.DropFiles(files);
  return application.exec();
}

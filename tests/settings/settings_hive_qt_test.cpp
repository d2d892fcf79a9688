// What only the real settings file can show: where it lives, how hand-made
// and awkward values read, and that a save that fails never costs the user
// the file they had.
#include "platform/qt/settings_hive_qt.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <iostream>
#include <string>

#include "settings/settings_store.h"
#include "tests/fakes/fake_file_system.h"
#include "tests/fakes/fake_view.h"
#include "tests/settings/qt_hive_fixture.h"
#include "ui/main_form.h"

namespace tavorin {
namespace {

using testing::FakeFileSystem;
using testing::FakeView;
using testing::FakeWorkspace;
using testing::QtHiveFixture;

// A file that cannot be opened reads as "<missing>", so it never passes for an empty one.
std::string Slurp(const QString& path) { return QtHiveFixture::ReadFile(path); }

void Spill(const QString& path, const std::string& bytes) { QtHiveFixture::WriteFile(path, bytes); }

// Turns the outcome of a save into text one EXPECT_EQ can compare. Only SettingsError is caught;
// any other exception reaches the test framework and fails the test.
std::string SaveError(QtSettingsHive& hive, const StoredOptions& options) {
  try {
    WriteOptions(hive, options);
  } catch (const SettingsError& e) {
    return e.what();
  }
  return "<saved>";
}

TEST(QtSettingsHive, LivesInKelvaneTavorinConfUnderTheUserConfigFolder) {
  QTemporaryDir config;
  // The path must be redirected before the hive is built, since QSettings objects that already
  // exist ignore the change. It holds for the whole process, and the later tests name their file
  // explicitly.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
  QtSettingsHive hive;
  const QString file = config.filePath(QStringLiteral("Kelvane/Tavorin.conf"));
  EXPECT_EQ(hive.FileName(), file);
  WriteOptions(hive, StoredOptions{});
  // Compares the whole file, so an extra key, another order or another spelling of a default fails
  // too.
  EXPECT_EQ(Slurp(file),
            "[Tavorin]\n"
            "CodeNumber=2\n"
            "Confirmation=1\n"
            "LastDir=\n"
            "LetterNumbering=0\n"
            "Lowercase=0\n"
            "SortByName=0\n"
            "SortKey=Name\n");
}

TEST(QtSettingsHive, HandWrittenValues) {
  struct Row {
    const char* name;
    std::string line;  // what follows "LastDir=" in the file
    std::string expected;
  };
  // An unquoted comma makes QSettings read a list, which is refused, while quotes keep the comma
  // as text. In the byte array, the escape xf6 becomes one byte that is not valid UTF-8. Text
  // holding a NUL is cut there, leaving "/srv".
  const Row rows[] = {
      {"PlainText", "/home/ann", "/home/ann"},
      {"Quoted", "\"/home/ann, b\"", "/home/ann, b"},
      {"Empty", "", ""},
      {"ByteArray", "@ByteArray(/srv/f\\xf6to)", "/srv/f\xf6to"},
      {"StringWithNul", "@String(/srv\\0junk)", "/srv"},
      {"List", "a, b", "Invalid data type for 'LastDir'"},
      {"Variant", "@Point(1 2)", "Invalid data type for 'LastDir'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tavorin.conf"));
    Spill(file, "[Tavorin]\nLastDir=" + row.line + "\n");
    QtSettingsHive hive(file);
    hive.OpenKey(kSettingsKey);
    std::string got;
    try {
      // value_or tells an absent value from one stored empty, which the "Empty" row expects as "".
      got = hive.ReadText(kSettingsSection, "LastDir").value_or("<missing>");
    } catch (const SettingsError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, row.expected);
    // Reached after a value and after a SettingsError alike, so the key is closed in both cases.
    hive.CloseKey();
  }
}

TEST(QtSettingsHive, AwkwardTextComesBackByteForByte) {
  const std::string texts[] = {
      "/home/ann/a, b",      "semi;colon=equals",
      "  padded  ",          "@at the start",
      "quote\" back\\slash", "tab\tand\nnewline",
      "/home/zo\xc3\xab",  // UTF-8
      "/srv/f\xf6to",        "\xff",
      "/cut/\xc3",           "#not a comment",
  };
  QtHiveFixture fixture;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Each call of Hive() replaces the fixture's hive, so writer must not be used once reader has
    // been fetched. The write has to be finished by CloseKey before that, because the reader
    // starts on a copy of the file.
    SettingsHive& writer = fixture.Hive();
    writer.OpenKey(kSettingsKey);
    writer.WriteText(kSettingsSection, "LastDir", text);
    writer.CloseKey();
    SettingsHive& reader = fixture.Hive();
    reader.OpenKey(kSettingsKey);
    EXPECT_EQ(reader.ReadText(kSettingsSection, "LastDir"), std::optional<std::string>(text));
    reader.CloseKey();
  }
}

// A file QSettings cannot parse would be saved with only the part it
// understood. At start-up it is moved aside instead, the user is told where
// it went, the values that can still be read are kept (but not a last line
// that was cut off), and the options save again.
TEST(QtSettingsHive, UnparsableFileIsSetAsideAtStartUpKeepingWhatCanBeRead) {
  // The two endings of the message: this one when some settings were recovered, the other when
  // none were, as with the binary bytes.
  const std::string kept =
      "the options that could still be read from it, and the default for the rest.";
  const std::string defaults = "its default options.";
  struct Row {
    const char* name;
    std::string content;
    int width;
    // Confirmation is on by default, so false proves the stored 0 was recovered. "Confirmation=0"
    // followed by a newline counts; the same text as an unfinished last line is dropped and the
    // value stays true.
    bool confirmation;
    std::string startsWith;
  } rows[] = {
      {"a line that is not a setting",
       "[Tavorin]\nCodeNumber=4\nthis line is not a setting\n[Notes]\nKept=yes\n", 4, true, kept},
      {"binary bytes",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
       2, true, defaults},
      {"cut off in a group name", "[Tavorin]\nCodeNumber=4\n[Tav", 4, true, kept},
      {"cut off in a line", "[Tavorin]\nCodeNumber=3\nConfirmation=0\nLastD", 3, false, kept},
      {"cut off in a value after a line that is not a setting",
       "[Tavorin]\nCodeNumber=5\nnot a setting\nConfirmation=0", 5, true, kept},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tavorin.conf"));
    Spill(file, row.content);
    QtSettingsHive hive(file);

    FakeView view;
    FakeWorkspace workspace("/home/ann");
    FakeFileSystem fileSystem;
    MainForm form(view, workspace, fileSystem, hive, '/');
    form.FormCreate();
    // The end of the name varies, so the file is found by pattern. There must be exactly one
    // match, as aside[0] is used below.
    const QStringList aside =
        QDir(dir.path()).entryList({QStringLiteral("Tavorin.conf.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    const std::string asidePath = QFile::encodeName(dir.filePath(aside[0])).toStdString();
    EXPECT_EQ(view.errors, std::vector<std::string>{
                               "The settings file \"" + QFile::encodeName(file).toStdString() +
                               "\" cannot be read. It was moved aside to \"" + asidePath +
                               "\", and Tavorin starts with " + row.startsWith});
    // The file set aside keeps its bytes unchanged, including the parts that could not be read.
    EXPECT_EQ(Slurp(dir.filePath(aside[0])), row.content);
    EXPECT_EQ(form.NumberWidth(), row.width);
    EXPECT_EQ(form.Item(CommandId::Confirm)->checked, row.confirmation);

    // Start-up has left its message in the list; clearing it means the next check sees only errors
    // from the save.
    view.errors.clear();
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_EQ(view.errors, std::vector<std::string>{});
    // Another hive on the same path shows that the replacement file parses without errors and
    // holds the recovered width.
    QtSettingsHive next(file);
    const LoadedOptions loaded = ReadOptions(next);
    EXPECT_EQ(loaded.errors, std::vector<std::string>{});
    EXPECT_EQ(loaded.stored.options.width, row.width) << "saved again";
  }
}

// A save killed between linking and removing its spare name leaves that
// name behind; the next save of another process removes it.
TEST(QtSettingsHive, LeftoversOfAKilledSaveGoAtTheNextSave) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Tavorin.conf"));
  Spill(file, "[Tavorin]\nCodeNumber=4\n");
  // A child that ends at once and is reaped yields a process id that no longer belongs to a
  // running process. It leaves with _exit so that the copied test process runs no exit handlers or
  // destructors.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const QString stray = file + QStringLiteral(".previous-%1-1").arg(gone);
  // The parent process is certainly another process and still running, so a spare name carrying
  // its id must survive the save.
  const QString running = file + QStringLiteral(".previous-%1-1").arg(::getppid());
  for (const QString& name : {stray, running}) Spill(name, "[Tavorin]\n");
  QtSettingsHive hive(file);
  WriteOptions(hive, StoredOptions{});
  EXPECT_FALSE(QFile::exists(stray));
  EXPECT_TRUE(QFile::exists(running)) << "its process may still need it";
}

// Limits the size of any file this process writes, as a disk with little
// room left would; root is bound by it too.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default, writing past the limit raises SIGXFSZ and ends the process. With the signal
    // ignored, the write fails with an error the code under test can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST(QtSettingsHive, SaveThatCannotBeWrittenKeepsTheOldFile) {
  // The old file is 237 bytes long, while the 600-character LastDir alone takes the new one past
  // 500. A limit of 500 therefore stops the new file partway, where a limit of 0 stops it at the
  // first byte.
  const std::string old = "[Tavorin]\nCodeNumber=4\n[Notes]\nKept=" + std::string(200, 'n') + "\n";
  StoredOptions options;
  options.lastDir = std::string(600, 'd');
  options.options.width = 3;
  struct Row {
    const char* name;
    bool needsNonRoot;
    // Prepares the folder holding Tavorin.conf and returns the file's
    // path; the returned guard undoes what must be undone.
    std::function<QString(QTemporaryDir&)> arrange;
    // Called only once the old file is in place, since the limit would hinder writing that too. It
    // is null for the rows whose folder alone makes the save fail.
    std::function<std::unique_ptr<FileSizeLimit>()> during;
  };
  const Row rows[] = {
      {"ParentFolderIsAFile", false,
       [&](QTemporaryDir& dir) {
         // A plain file holds the name the parent folder needs, so the folder cannot be created.
         // The old bytes are in that file.
         Spill(dir.filePath(QStringLiteral("Kelvane")), old);
         return dir.filePath(QStringLiteral("Kelvane/Tavorin.conf"));
       },
       nullptr},
      {"ReadOnlyFolder", true,
       [&](QTemporaryDir& dir) {
         Spill(dir.filePath(QStringLiteral("Tavorin.conf")), old);
         // Without write permission on the folder, no name in it can be created, replaced or
         // removed, even though the file itself is writable.
         QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
         return dir.filePath(QStringLiteral("Tavorin.conf"));
       },
       nullptr},
      {"DiskFull", false,
       [&](QTemporaryDir& dir) {
         Spill(dir.filePath(QStringLiteral("Tavorin.conf")), old);
         return dir.filePath(QStringLiteral("Tavorin.conf"));
       },
       [] { return std::make_unique<FileSizeLimit>(0); }},
      // The new file fits only in part: QSettings alone would put the
      // short file in place of the old one.
      {"DiskFullHalfway", false,
       [&](QTemporaryDir& dir) {
         Spill(dir.filePath(QStringLiteral("Tavorin.conf")), old);
         return dir.filePath(QStringLiteral("Tavorin.conf"));
       },
       [] { return std::make_unique<FileSizeLimit>(500); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsNonRoot && ::geteuid() == 0) {
      std::cout << "[ SKIPPED  ] " << row.name << ": permissions do not bind root\n";
      // Goes on with the next row; GTEST_SKIP would leave the whole test.
      continue;
    }
    QTemporaryDir dir;
    const QString file = row.arrange(dir);
    // In the first row nothing can exist at the settings path, so the old bytes are looked for in
    // the file named Kelvane.
    const QString onDisk = QFile::exists(file) ? file : dir.filePath(QStringLiteral("Kelvane"));
    std::string error;
    {
      QtSettingsHive hive(file);
      // Declared after the hive, so the limit is lifted before the hive is destroyed. Both are
      // gone before the folder is examined, so whatever the hive's destructor does is covered by
      // the checks.
      auto limit = row.during ? row.during() : nullptr;
      error = SaveError(hive, options);
    }
    // Gives write permission back, without which the temporary folder could not be emptied and
    // removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(error, "Failed to set data for 'LastDir'");
    EXPECT_EQ(Slurp(onDisk), old);
    // The one original name must be all that is listed, so a half-written new file or a spare name
    // fails the row.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(onDisk).fileName()})
        << "nothing left behind";
  }
}

}  // namespace
}  // namespace tavorin

#include "platform/qt/settings_hive_qt.h"

#include <unistd.h>

#include <signal.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

#include <QVariant>
#include <cerrno>
#include <cstdio>
#include "tavorin_version.h"

namespace tavorin {

namespace {

inline constexpr char kOrganisation[] = TAVORIN_VENDOR;
inline constexpr char kApplication[] = "Tavorin";

QString KeyFor(const std::string& section, const std::string& name) {
  return QString::fromUtf8(section) + u'/' + QString::fromUtf8(name);
}

QVariant ToVariant(const std::string& text) {
  const QByteArray bytes = QByteArray::fromStdString(text);
  const QString decoded = QString::fromUtf8(bytes);
  // Only what survives the trip through UTF-8 may go as plain text; the
  // rest keeps its bytes.
  if (decoded.toUtf8() == bytes) return decoded;
  return bytes;
}

SettingsError InvalidType(const std::string& name) {
  return SettingsError("Invalid data type for '" + name + "'");
}

SettingsError SetDataFailed(const std::string& name) {
  return SettingsError("Failed to set data for '" + name + "'");
}

// A name beside `file` that no other hive of this or another process uses.
QString SiblingName(const QString& file, const char* tag) {
  static int counter = 0;
  return QStringLiteral("%1.%2-%3-%4").arg(file, QLatin1String(tag)).arg(::getpid()).arg(++counter);
}

bool HardLink(const QString& from, const QString& to) {
  return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void Unlink(const QString& path) { ::unlink(QFile::encodeName(path).constData()); }

// QSettings keeps every file it has read in a cache for the process and
// only reads it again when its size or time changes, so a second QSettings
// on the same file knows nothing of a parse error the first one met. The
// file is therefore read afresh under a second name of its own (a hard
// link, or a copy where links are not possible) whenever its state matters.
// `look` gets a QSettings on that fresh reading; without one, nothing is
// known and `look` is not called.
template <typename Look>
bool ReadAfresh(const QString& file, Look look) {
  QString fresh = SiblingName(file, "check");
  if (!HardLink(file, fresh)) {
    fresh = SiblingName(QDir(QDir::tempPath()).filePath(QStringLiteral("Tavorin.conf")), "check");
    if (!QFile::copy(file, fresh)) return false;
  }
  {
    QSettings settings(fresh, QSettings::IniFormat);
    look(settings);
  }
  Unlink(fresh);
  return true;
}

bool Unparsable(const QString& file) {
  if (!QFile::exists(file)) return false;
  bool unparsable = false;
  ReadAfresh(file, [&](const QSettings& s) {
    // Groups are parsed only when first used, and only then is an error
    // in them known.
    s.allKeys();
    unparsable = s.status() != QSettings::NoError;
  });
  return unparsable;
}

// QSettings saves through a temporary file, but a write that only partly
// fits (a nearly full disk, a size limit) is not noticed and the short file
// replaces the old one. So the saved file must read back as exactly what
// was meant.
bool SavedAsMeant(const QSettings& meant) {
  bool same = true;  // where there is no way to look, trust the save
  ReadAfresh(meant.fileName(), [&](const QSettings& saved) {
    QStringList keys = meant.allKeys();
    QStringList savedKeys = saved.allKeys();
    keys.sort();
    savedKeys.sort();
    same = saved.status() == QSettings::NoError && keys == savedKeys;
    for (qsizetype i = 0; same && i < keys.size(); ++i)
      same = saved.value(keys[i]) == meant.value(keys[i]);
  });
  return same;
}

// A save or a check that was killed half way leaves its second name of the
// file behind ("Tavorin.conf.previous-<pid>-<n>"). Those of processes that
// are gone are removed; a running one may still need its own.
void RemoveLeftovers(const QString& file) {
  const QFileInfo info(file);
  const QDir dir = info.dir();
  const QStringList names = dir.entryList({info.fileName() + QStringLiteral(".previous-*"),
                                           info.fileName() + QStringLiteral(".check-*")},
                                          QDir::Files | QDir::System | QDir::Hidden);
  for (const QString& name : names) {
    const QStringList parts = name.mid(info.fileName().size() + 1).split(u'-');
    bool isNumber = false;
    const qint64 pid = parts.size() == 3 ? parts[1].toLongLong(&isNumber) : 0;
    if (!isNumber || pid <= 0) continue;
    if (pid == ::getpid()) continue;  // ours are removed where they are made
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;  // still running
    Unlink(dir.filePath(name));
  }
}

}  // namespace

QtSettingsHive::QtSettingsHive() = default;

QtSettingsHive::QtSettingsHive(QString filePath) : filePath_(std::move(filePath)) {}

QtSettingsHive::~QtSettingsHive() = default;

std::unique_ptr<QSettings> QtSettingsHive::MakeSettings() const {
  if (filePath_) return std::make_unique<QSettings>(*filePath_, QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                     kApplication);
}

QString QtSettingsHive::FileName() const {
  if (settings_) return settings_->fileName();
  return MakeSettings()->fileName();
}

void QtSettingsHive::OpenKey(const std::string&) {
  // Whether the file may be saved over is settled now, while it still
  // holds only what it held on disk.
  settings_ = MakeSettings();
  damaged_ = settings_->status() != QSettings::NoError || Unparsable(settings_->fileName());
}

QSettings& QtSettingsHive::Settings() {
  if (!settings_) OpenKey({});
  return *settings_;
}

std::optional<std::string> QtSettingsHive::ReadText(const std::string& section,
                                                    const std::string& name) {
  QSettings& settings = Settings();
  const QString key = KeyFor(section, name);
  QVariant value;
  if (settings.contains(key)) {
    value = settings.value(key);
  } else if (const auto salvaged = salvaged_.find(key); salvaged != salvaged_.end()) {
    value = salvaged.value();
  } else {
    return std::nullopt;
  }
  std::string text;
  switch (value.typeId()) {
    case QMetaType::QString: text = value.toString().toUtf8().toStdString(); break;
    case QMetaType::QByteArray: text = value.toByteArray().toStdString(); break;
    default: throw InvalidType(name);
  }
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

void QtSettingsHive::WriteText(const std::string& section, const std::string& name,
                               const std::string& value) {
  QSettings& settings = Settings();
  // Writing would save the file with only what could be read of it.
  if (damaged_) throw SetDataFailed(name);
  // The old file stays reachable under a second name until the new one is
  // known to be whole.
  const QString file = settings.fileName();
  if (!leftoversRemoved_) {
    RemoveLeftovers(file);
    leftoversRemoved_ = true;
  }
  QString previous = SiblingName(file, "previous");
  if (!HardLink(file, previous)) previous.clear();
  settings.setValue(KeyFor(section, name), ToVariant(value));
  settings.sync();
  const bool saved = settings.status() == QSettings::NoError && SavedAsMeant(settings);
  if (!previous.isEmpty()) {
    // Where the save never replaced the file, both names are one file and
    // the rename does nothing; the unlink then drops the spare name.
    if (!saved)
      std::rename(QFile::encodeName(previous).constData(), QFile::encodeName(file).constData());
    Unlink(previous);
  }
  if (!saved) {
    // Nothing further is tried through this object.
    damaged_ = true;
    throw SetDataFailed(name);
  }
}

void QtSettingsHive::CloseKey() { settings_.reset(); }

std::optional<std::string> QtSettingsHive::SetAsideDamaged() {
  settings_.reset();
  const std::unique_ptr<QSettings> settings = MakeSettings();
  const QString file = settings->fileName();
  if (!QFile::exists(file)) return std::nullopt;
  if (settings->status() == QSettings::NoError && !Unparsable(file)) return std::nullopt;
  // A name that says what it is and when it happened; QFile::rename never
  // replaces a file that is already there.
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString aside = file + QStringLiteral(".damaged-") + stamp;
  for (int n = 2; QFile::exists(aside) && n < 100; ++n)
    aside = file + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
  QFile damaged(file);
  const std::string path = QFile::encodeName(file).toStdString();
  // What can still be read of it is kept, as it was before files were set
  // aside: a file cut off in its last line loses that line only.
  Salvage(file);
  bool keptSome = false;
  for (auto it = salvaged_.cbegin(); it != salvaged_.cend(); ++it)
    keptSome = keptSome || it.key().startsWith(QStringLiteral("Tavorin/"));
  const std::string starts = keptSome ? "the options that could still be read from it, and the "
                                        "default for the rest"
                                      : "its default options";
  if (!damaged.rename(aside)) {
    return "The settings file \"" + path + "\" cannot be read and could not be moved aside (" +
           damaged.errorString().toStdString() + "). Tavorin starts with " + starts +
           ", and will not save over that file.";
  }
  return "The settings file \"" + path + "\" cannot be read. It was moved aside to \"" +
         QFile::encodeName(aside).toStdString() + "\", and Tavorin starts with " + starts + ".";
}

void QtSettingsHive::Salvage(const QString& file) {
  salvaged_.clear();
  QFile damaged(file);
  if (!damaged.open(QIODevice::ReadOnly)) return;
  QByteArray bytes = damaged.readAll();
  // Every line the program writes ends with a newline: a last line without
  // one was cut off, and a value cut short is no value.
  if (!bytes.endsWith('\n')) bytes.truncate(bytes.lastIndexOf('\n') + 1);
  QTemporaryFile copy(QDir(QDir::tempPath()).filePath(QStringLiteral("Tavorin.conf.XXXXXX")));
  if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush()) return;
  const QSettings readable(copy.fileName(), QSettings::IniFormat);
  for (const QString& key : readable.allKeys()) salvaged_.insert(key, readable.value(key));
}

}  // namespace tavorin

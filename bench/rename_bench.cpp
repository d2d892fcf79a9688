// The batch against the least any rename tool must do per file: open the
// folder once, then one fstatat and one no-replace renameat2 per file, on
// names relative to the folder. Both run in this process, on the same kind
// of folder six levels deep, so the ratio holds whatever the machine. The
// same run times Debian's file-rename (perl) numbering the same shape of
// folder, and, where /dev/fuse can be used, the batch on a vfat image
// mounted through fusefat and on an exFAT image mounted through exfat-fuse,
// as camera cards are.
//
//   rename_bench [--disk DIR] [--card N] [--exfat N] [N ...]
//
// Runs on tmpfs and on a disk folder (the temporary folder when it is not
// tmpfs, or DIR), at 10,000 and 100,000 files unless sizes are given, on
// the vfat card at 200 files and on the exFAT card at 2,000 unless N is
// given (0: no such card).

#include <fcntl.h>
#include <linux/loop.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_util.h"
#include "core/file_list.h"
#include "core/preview.h"
#include "core/rename_batch.h"
#include "core/sequence_numbers.h"
#include "core/undo_journal.h"
#include "platform/posix/disk_reader_posix.h"
#include "platform/posix/file_system_posix.h"
#include "platform/posix/journal_storage_posix.h"
#include "tests/posix/claimed_size_shim.h"

namespace tavorin::bench {
namespace {

constexpr long kTmpfsMagic = 0x01021994;

struct Folder {
  std::string root;  // what to remove afterwards
  std::string deep;  // six levels below it, where the files are
};

Folder MakeDeepFolder(const std::string& base, const std::string& tag) {
  Folder folder;
  std::string pattern = base + "/tavorin-bench-" + tag + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  folder.root = pattern;
  folder.deep = pattern + "/Pictures/2026/12/16/camera/DCIM";
  std::filesystem::create_directories(folder.deep);
  return folder;
}

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// With `watched`, also what an exact probe cannot do without: a watch on
// the folder, whose news of every rename the kernel must queue, and one read
// of that news per file. It shows the floor under the batch's ratio.
void Baseline(const std::vector<std::string>& paths, const std::string& dir, bool watched) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) std::_Exit(6);
  int news = -1;
  if (watched) {
    news = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (news < 0 || ::inotify_add_watch(news, dir.c_str(),
                                        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0)
      std::_Exit(7);
  }
  std::vector<char> events(std::size_t{64} * 1024);
  std::string target;
  std::int32_t number = 1;
  for (const std::string& path : paths) {
    if (watched)
      while (::read(news, events.data(), events.size()) > 0) {
      }
    const std::string name = FileName(path);
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) std::_Exit(4);
    target = kCommonName + FormatNumber(number++, kWidth, false) + ".jpg";
    if (::renameat2(fd, name.c_str(), fd, target.c_str(), RENAME_NOREPLACE) != 0) std::_Exit(5);
  }
  if (news >= 0) ::close(news);
  ::close(fd);
}

// The list is filled before the clock starts, as the user's choice is
// before the rename command; the batch's own work is all that is timed.
RenameOptions BenchOptions(int width) {
  RenameOptions options;
  options.width = width;
  options.lowercaseExtension = true;
  options.separator = '/';
  return options;
}

// Called in the measuring child with the parent's vector moved in, so the
// list holds the only copy of the paths, as the program's list would. With a
// journal folder, the batch writes its undo journal there as the program
// does.
// Without news, the file system works as where inotify is used up; without
// the bell, as where io_uring is refused.
enum class News { WithBell, WithoutBell, None };
std::function<void()> PrepareBatch(std::vector<std::string> paths, const std::string& commonName,
                                   int width, const std::string& journalFolder = {},
                                   News news = News::WithBell) {
  auto list = std::make_shared<FileList>();
  list->Assign(std::move(paths));
  return [list, commonName, width, journalFolder, news] {
    PosixFileSystem fs;
    if (news == News::None) fs.DoWithoutChangeNews();
    if (news == News::WithoutBell) fs.DoWithoutNewsBell();
    SilentPrompter prompter;
    if (journalFolder.empty()) {
      RenameAll(*list, fs, prompter, commonName, 1, BenchOptions(width));
      return;
    }
    PosixJournalStorage storage(journalFolder);
    JournalingFileSystem journaled(fs, storage);
    RenameAll(*list, journaled, prompter, commonName, 1, BenchOptions(width));
    if (!journaled.Undoable()) std::_Exit(8);
  };
}

// The preview of the same batch: it reads the folder and moves nothing.
std::function<void()> PreparePreview(const std::vector<std::string>& paths) {
  return [&paths] {
    PosixFileSystem fs;
    PosixDiskReader reader;
    const Preview preview = PreviewRename(paths, fs, reader, kCommonName, 1, BenchOptions(kWidth));
    if (preview.Tally().renamed != paths.size()) std::_Exit(9);
  };
}

std::vector<std::string> ExpectedNames(const std::string& dir, int n) {
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i)
    names.push_back(dir + "/" + kCommonName + FormatNumber(i, kWidth, false) + ".jpg");
  return names;
}

void RequireFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "the batch did not produce %s\n", path.c_str());
    std::exit(1);
  }
}

// A new photo in front of a numbered series: IMG_0001.jpg, then
// pic000001.jpg ... in order, renamed with common name "pic", width 6.
std::vector<std::string> MakeSeriesWithNewFileInFront(const std::string& dir, int n) {
  std::vector<std::string> paths{dir + "/IMG_0001.jpg"};
  for (int i = 1; i < n; ++i) paths.push_back(dir + "/pic" + FormatNumber(i, 6, false) + ".jpg");
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0) std::exit(1);
    ::close(fd);
  }
  return paths;
}

std::string FileSystemName(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return "unknown";
  switch (static_cast<unsigned long>(fs.f_type) & 0xffffffffu) {
    case 0xef53: return "ext4";
    case 0x58465342: return "xfs";
    case 0x9123683e: return "btrfs";
    case 0x01021994: return "tmpfs";
    case 0x794c7630: return "overlayfs";
    case 0x65735546: return "FUSE";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(fs.f_type));
      return hex;
    }
  }
}

// The full path of a system program, from the usual folders only: what
// runs does not depend on the caller's PATH.
std::string FindProgram(const char* name) {
  for (const char* dir : {"/usr/bin", "/usr/sbin", "/bin", "/sbin"}) {
    std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Runs `argv` (argv[0] a full path) as it is, with no shell between: file
// names never become part of a command. `input` goes to its standard input;
// it works in `folder` when one is given. Returns its exit status, or -1.
int RunProgram(const std::vector<std::string>& argv, const std::string& folder = {},
               const std::string& input = {}, bool quiet = false) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::close(fds[1]);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    if (quiet) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[0]);
  for (std::size_t at = 0; at < input.size();) {
    const ssize_t wrote = ::write(fds[1], input.data() + at, input.size() - at);
    if (wrote <= 0) break;
    at += static_cast<std::size_t>(wrote);
  }
  ::close(fds[1]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Debian's file-rename numbering the files as the batch does: "holiday "
// and five digits, the extension lower-cased. The expression is fixed here;
// the names reach it on its standard input, NUL-separated, never as code.
constexpr char kFileRenameExpression[] =
    R"($_ = sprintf("holiday %05d", ++$::n) . lc(m/(\.[^.\/]*)\z/ ? $1 : ""))";

Measurement FileRenameRun(const std::string& program, const std::vector<std::string>& paths,
                          const std::string& dir) {
  return InChild([&] {
    std::string names;
    for (const std::string& path : paths) {
      names += FileName(path);
      names += '\0';
    }
    return [&program, &dir, names = std::move(names)] {
      if (RunProgram({program, "-0", "-e", kFileRenameExpression}, dir, names) != 0) std::_Exit(11);
    };
  });
}

struct Row {
  Measurement first, second, front, baseline, watched, preview, journaled, noNews, fileRename,
      noBell;
};

std::string gFileRename;  // the program, when it is installed

Row MeasureOnce(const std::string& base, int n) {
  Row row;
  // Baseline and batch each get a fresh folder of the same shape.
  const Folder baseDir = MakeDeepFolder(base, "baseline");
  std::vector<std::string> basePaths = MakeRandomFiles(baseDir.deep, n, 7);
  row.baseline = InChild([&] { return [&] { Baseline(basePaths, baseDir.deep, false); }; });
  basePaths = {};
  RemoveTree(baseDir.root);
  const Folder watchedDir = MakeDeepFolder(base, "watched");
  std::vector<std::string> watchedPaths = MakeRandomFiles(watchedDir.deep, n, 7);
  row.watched = InChild([&] { return [&] { Baseline(watchedPaths, watchedDir.deep, true); }; });
  watchedPaths = {};
  RemoveTree(watchedDir.root);

  if (!gFileRename.empty()) {
    const Folder perlDir = MakeDeepFolder(base, "file-rename");
    const std::vector<std::string> perlPaths = MakeRandomFiles(perlDir.deep, n, 11);
    row.fileRename = FileRenameRun(gFileRename, perlPaths, perlDir.deep);
    RequireFile(ExpectedNames(perlDir.deep, n).back());
    RemoveTree(perlDir.root);
  }

  const Folder journaledDir = MakeDeepFolder(base, "journaled");
  std::vector<std::string> journaledPaths = MakeRandomFiles(journaledDir.deep, n, 11);
  row.journaled = InChild([&] {
    return PrepareBatch(std::move(journaledPaths), kCommonName, kWidth, journaledDir.root);
  });
  journaledPaths = {};
  RequireFile(ExpectedNames(journaledDir.deep, n).back());
  RemoveTree(journaledDir.root);

  const Folder noNewsDir = MakeDeepFolder(base, "nonews");
  std::vector<std::string> noNewsPaths = MakeRandomFiles(noNewsDir.deep, n, 11);
  row.noNews = InChild(
      [&] { return PrepareBatch(std::move(noNewsPaths), kCommonName, kWidth, {}, News::None); });
  noNewsPaths = {};
  RequireFile(ExpectedNames(noNewsDir.deep, n).back());
  RemoveTree(noNewsDir.root);

  const Folder noBellDir = MakeDeepFolder(base, "nobell");
  std::vector<std::string> noBellPaths = MakeRandomFiles(noBellDir.deep, n, 11);
  row.noBell = InChild([&] {
    return PrepareBatch(std::move(noBellPaths), kCommonName, kWidth, {}, News::WithoutBell);
  });
  noBellPaths = {};
  RequireFile(ExpectedNames(noBellDir.deep, n).back());
  RemoveTree(noBellDir.root);

  const Folder dir = MakeDeepFolder(base, "batch");
  std::vector<std::string> paths = MakeRandomFiles(dir.deep, n, 11);
  row.preview = InChild([&] { return PreparePreview(paths); });
  row.first = InChild([&] { return PrepareBatch(std::move(paths), kCommonName, kWidth); });
  paths = {};
  // The second batch runs over the list the first one produced.
  std::vector<std::string> produced = ExpectedNames(dir.deep, n);
  RequireFile(produced.back());
  row.second = InChild([&] { return PrepareBatch(std::move(produced), kCommonName, kWidth); });
  RemoveTree(dir.root);

  const Folder series = MakeDeepFolder(base, "front");
  std::vector<std::string> seriesPaths = MakeSeriesWithNewFileInFront(series.deep, n);
  row.front = InChild([&] { return PrepareBatch(std::move(seriesPaths), "pic", 6); });
  RequireFile(series.deep + "/pic" + FormatNumber(n, 6, false) + ".jpg");
  RemoveTree(series.root);
  return row;
}

// The fastest of a few rounds: a shared machine only ever adds time.
Row Measure(const std::string& base, int n, int rounds) {
  Row best = MeasureOnce(base, n);
  for (int i = 1; i < rounds; ++i) {
    const Row row = MeasureOnce(base, n);
    for (auto [mine, theirs] :
         {std::pair{&best.baseline, &row.baseline}, std::pair{&best.watched, &row.watched},
          std::pair{&best.first, &row.first}, std::pair{&best.second, &row.second},
          std::pair{&best.front, &row.front}, std::pair{&best.preview, &row.preview},
          std::pair{&best.journaled, &row.journaled}, std::pair{&best.noNews, &row.noNews},
          std::pair{&best.fileRename, &row.fileRename}, std::pair{&best.noBell, &row.noBell}})
      if (theirs->seconds < mine->seconds) *mine = *theirs;
  }
  return best;
}

Measurement ClaimedFolderBatch(const std::string& base) {
  const Folder dir = MakeDeepFolder(base, "claimed");
  std::vector<std::string> paths = MakeRandomFiles(dir.deep, 2, 13);
  const Measurement m = InChild([&] {
    testing::claimedFolderSize = std::int64_t{1} << 40;
    return PrepareBatch(std::move(paths), kCommonName, kWidth);
  });
  RequireFile(ExpectedNames(dir.deep, 2).back());
  RemoveTree(dir.root);
  return m;
}

// A file system on which every move works, for writing a large journal
// without a million real files.
class EveryMoveWorks : public FileSystem {
 public:
  bool FileExists(const std::string&) override { return true; }
  bool StemExists(const std::string&) override { return false; }
  MoveResult Move(const std::string&, const std::string&) override { return MoveResult::Moved; }
  FileStamp Identify(const std::string&) override {
    return {FileStamp::Kind::Born, 1, ++made_, made_, 0};
  }

 private:
  std::uint64_t made_ = 0;
};

// A window opened after a batch of a million files with long names: it
// reads the journal that batch left (256 MiB) to say what Undo takes back.
struct JournalStartUp {
  Measurement read;
  double mebibytes = 0;
};
JournalStartUp LargeJournalStartUp(const std::string& base) {
  constexpr int kMoves = 1000000;
  std::string state = base + "/tavorin-bench-journal-XXXXXX";
  if (::mkdtemp(state.data()) == nullptr) std::exit(1);
  // Written by a child that then ends, as a window that was closed.
  InChild([&] {
    return [&] {
      EveryMoveWorks fs;
      PosixJournalStorage storage(state);
      JournalingFileSystem journaled(fs, storage);
      journaled.BeginBatch();
      const std::string folder = "/media/user/CARD/DCIM/100CANON/";
      const std::string tail(64, 'x');
      for (int i = 0; i < kMoves; ++i)
        journaled.Move(std::string(folder)
                           .append("holiday ")
                           .append(tail)
                           .append(std::to_string(i))
                           .append(".jpg"),
                       std::string(folder)
                           .append("pic")
                           .append(tail)
                           .append(std::to_string(i))
                           .append(".jpg"));
      journaled.EndBatch();
    };
  });
  JournalStartUp result;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(state))
    if (entry.is_regular_file())
      result.mebibytes += static_cast<double>(entry.file_size()) / (1024.0 * 1024.0);
  result.read = InChild([&] {
    return [&] {
      PosixFileSystem fs;
      PosixJournalStorage storage(state);
      if (!storage.TakeOverLeftBatch() || TidyLeftBatch(fs, storage) != kMoves) std::_Exit(10);
    };
  });
  RemoveTree(state);
  return result;
}

bool IsTmpfs(const std::string& path) {
  struct statfs fs {};
  return ::statfs(path.c_str(), &fs) == 0 && static_cast<long>(fs.f_type) == kTmpfsMagic;
}

// A camera card as it reaches Linux through FUSE: every call is a round
// trip to the daemon, and the volume has neither RENAME_NOREPLACE nor links.
// Two formats: vfat through fusefat, whose creates grow slower with the
// folder (tens of milliseconds among 100 files, seconds among 1,000), and
// exFAT (the format of cards over 32 GB) through exfat-fuse, which mounts
// only block devices and so gets the image on a loop device. The files are
// made once, in a template image, and each run gets a fresh copy of it.
struct CardKind {
  const char* label;        // of the rows
  const char* format;       // for the heading
  const char* daemon;       // the FUSE program that mounts it
  const char* mkfs;         // and the one that makes it
  const char* labelOption;  // of the mkfs
  const char* packages;     // that bring them
  off_t bytes;              // of the image: fusefat's calls grow slower with the FAT
  bool onLoopDevice;
  bool slowCreates;  // and slower the fuller the folder: one round above 100 files
};
constexpr CardKind kVfatCard{.label = "card",
                             .format = "vfat",
                             .daemon = "fusefat",
                             .mkfs = "mkfs.vfat",
                             .labelOption = "-n",
                             .packages = "fusefat, dosfstools",
                             .bytes = off_t{8} << 20,
                             .onLoopDevice = false,
                             .slowCreates = true};
constexpr CardKind kExfatCard{.label = "exfat",
                              .format = "exFAT",
                              .daemon = "mount.exfat-fuse",
                              .mkfs = "mkfs.exfat",
                              .labelOption = "-L",
                              .packages = "exfat-fuse, exfatprogs",
                              .bytes = off_t{32} << 20,
                              .onLoopDevice = true,
                              .slowCreates = false};

struct Card {
  const CardKind* kind = nullptr;
  std::string root, daemon, why;
  std::vector<std::string> names;  // of the files in kCardFolder
};
constexpr char kCardFolder[] = "DCIM/Pictures/2026/12/16/camera";

// Puts `image` on a free loop device that lets go of it by itself once the
// last holder closes it (here the daemon, at the unmount). Returns the open
// device and its path, or -1 and the reason.
int AttachLoopDevice(const std::string& image, std::string& device, std::string& why) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  const int number = control < 0 ? -1 : ::ioctl(control, LOOP_CTL_GET_FREE);
  if (control >= 0) ::close(control);
  if (number < 0) {
    why = std::string("no free loop device: ") + std::strerror(errno);
    return -1;
  }
  device = "/dev/loop" + std::to_string(number);
  const int loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
  const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  loop_config config{};
  config.fd = static_cast<std::uint32_t>(file);
  config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
  const bool attached = loop >= 0 && file >= 0 && ::ioctl(loop, LOOP_CONFIGURE, &config) == 0;
  const int error = errno;
  if (file >= 0) ::close(file);
  if (attached) return loop;
  why = device + " cannot take the image: " + std::strerror(error);
  if (loop >= 0) ::close(loop);
  return -1;
}

bool MountImage(const Card& card, const std::string& image, const std::string& at,
                std::string& why) {
  if (!card.kind->onLoopDevice) {
    why = "fusefat could not mount the image";
    return RunProgram({card.daemon, "-o", "rw+", image, at}, {}, {}, true) == 0 &&
           FileSystemName(at) == "FUSE";
  }
  std::string device;
  const int loop = AttachLoopDevice(image, device, why);
  if (loop < 0) return false;
  const bool mounted =
      RunProgram({card.daemon, device, at}, {}, {}, true) == 0 && FileSystemName(at) == "FUSE";
  // The daemon holds the device now; it goes when the daemon lets go.
  ::close(loop);
  if (!mounted) why = std::string(card.kind->daemon) + " could not mount the image";
  return mounted;
}

void Unmount(const std::string& at) {
  const std::string fusermount = FindProgram("fusermount");
  if (fusermount.empty() || RunProgram({fusermount, "-u", at}, {}, {}, true) != 0)
    RunProgram({FindProgram("umount"), at}, {}, {}, true);
}

Card MakeCard(const CardKind& kind, const std::string& base, int n) {
  Card card;
  card.kind = &kind;
  card.daemon = FindProgram(kind.daemon);
  const std::string mkfs = FindProgram(kind.mkfs);
  if (::geteuid() != 0) {
    card.why = "it needs root";
    return card;
  }
  const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuse < 0) {
    card.why = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
    return card;
  }
  ::close(fuse);
  if (card.daemon.empty() || mkfs.empty()) {
    card.why = std::string("it needs ") + kind.daemon + " and " + kind.mkfs + " (packages " +
               kind.packages + ")";
    return card;
  }
  std::string root = base + "/tavorin-bench-card-XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) std::exit(1);
  card.root = root;
  const std::string image = root + "/template.img";
  const std::string mount = root + "/card";
  const int fd = ::open(image.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  const bool sized = fd >= 0 && ::ftruncate(fd, kind.bytes) == 0;
  if (fd >= 0) ::close(fd);
  if (!sized || ::mkdir(mount.c_str(), 0700) != 0 ||
      RunProgram({mkfs, kind.labelOption, "CARD", image}, {}, {}, true) != 0) {
    card.why = "the image could not be made";
    return card;
  }
  if (!MountImage(card, image, mount, card.why)) return card;
  const std::string folder = mount + "/" + kCardFolder;
  std::filesystem::create_directories(folder);
  for (const std::string& path : MakeRandomFiles(folder, n, 7))
    card.names.push_back(FileName(path));
  Unmount(mount);
  return card;
}

// The least a rename that never replaces a file can do where the volume has
// neither RENAME_NOREPLACE nor links: look at the file, claim the new name,
// rename onto the claim.
void ClaimBaseline(const std::vector<std::string>& paths, const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) std::_Exit(6);
  std::string target;
  std::int32_t number = 1;
  for (const std::string& path : paths) {
    const std::string name = FileName(path);
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) std::_Exit(4);
    target = kCommonName + FormatNumber(number++, kWidth, false) + ".jpg";
    const int claim =
        ::openat(fd, target.c_str(), O_CREAT | O_EXCL | O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (claim < 0) std::_Exit(5);
    ::close(claim);
    if (::renameat(fd, name.c_str(), fd, target.c_str()) != 0) std::_Exit(5);
  }
  ::close(fd);
}

// One run on a fresh copy of the card: `run` gets the files' paths and
// their folder.
Measurement OnFreshCard(
    const Card& card,
    const std::function<Measurement(std::vector<std::string>, const std::string&)>& run) {
  const std::string image = card.root + "/run.img";
  const std::string mount = card.root + "/card";
  // A new file each time: the last run's loop device may not have let go
  // of its copy yet.
  ::unlink(image.c_str());
  std::filesystem::copy_file(card.root + "/template.img", image);
  std::string why;
  if (!MountImage(card, image, mount, why)) {
    std::fprintf(stderr, "a copy of the card could not be mounted: %s\n", why.c_str());
    std::exit(1);
  }
  const std::string folder = mount + "/" + kCardFolder;
  std::vector<std::string> paths;
  for (const std::string& name : card.names)
    paths.push_back(std::string(folder).append("/").append(name));
  const Measurement m = run(std::move(paths), folder);
  RequireFile(ExpectedNames(folder, static_cast<int>(card.names.size())).back());
  Unmount(mount);
  return m;
}

struct CardRow {
  Measurement loop, first, journaled, fileRename;
};

CardRow MeasureCardOnce(const Card& card, const std::string& stateBase) {
  CardRow row;
  row.loop =
      OnFreshCard(card, [](const std::vector<std::string>& paths, const std::string& folder) {
        return InChild([&] { return [&] { ClaimBaseline(paths, folder); }; });
      });
  row.first = OnFreshCard(card, [](std::vector<std::string> paths, const std::string&) {
    return InChild([&] { return PrepareBatch(std::move(paths), kCommonName, kWidth); });
  });
  // The journal is where the program keeps it, off the card.
  std::string state = stateBase + "/tavorin-bench-state-XXXXXX";
  if (::mkdtemp(state.data()) == nullptr) std::exit(1);
  row.journaled = OnFreshCard(card, [&state](std::vector<std::string> paths, const std::string&) {
    return InChild([&] { return PrepareBatch(std::move(paths), kCommonName, kWidth, state); });
  });
  RemoveTree(state);
  if (!gFileRename.empty())
    row.fileRename =
        OnFreshCard(card, [](const std::vector<std::string>& paths, const std::string& folder) {
          return FileRenameRun(gFileRename, paths, folder);
        });
  return row;
}

void MeasureCard(const CardKind& kind, const std::string& imageBase, const std::string& stateBase,
                 int n) {
  const Card card = MakeCard(kind, imageBase, n);
  if (card.names.empty()) {
    std::printf("%s: skipped, no FUSE %s card here: %s\n", kind.label, kind.format,
                card.why.c_str());
    if (!card.root.empty()) RemoveTree(card.root);
    return;
  }
  const int rounds = !kind.slowCreates ? 5 : n <= 100 ? 3 : 1;
  CardRow best = MeasureCardOnce(card, stateBase);
  for (int i = 1; i < rounds; ++i) {
    const CardRow row = MeasureCardOnce(card, stateBase);
    for (auto [mine, theirs] :
         {std::pair{&best.loop, &row.loop}, std::pair{&best.first, &row.first},
          std::pair{&best.journaled, &row.journaled}, std::pair{&best.fileRename, &row.fileRename}})
      if (theirs->seconds < mine->seconds) *mine = *theirs;
  }
  RemoveTree(card.root);
  std::printf(
      "%s: an image in %s (%lld MiB, on %s) mounted through %s, %d files six folders deep,\n"
      "best of %d; loop: fstatat + open(O_CREAT|O_EXCL) + close + renameat per file\n",
      kind.label, kind.format, static_cast<long long>(kind.bytes >> 20),
      FileSystemName(imageBase).c_str(), kind.daemon, n, rounds);
  const double loop = best.loop.seconds;
  std::printf("%-6s %8d  %-30s %8.3f s\n", kind.label, n, "loop", loop);
  std::printf("%-6s %8d  %-30s %8.3f s  %5.2fx the loop (target 1.30)\n", kind.label, n,
              "first batch", best.first.seconds, best.first.seconds / loop);
  std::printf("%-6s %8d  %-30s %8.3f s  %5.2fx the loop\n", kind.label, n,
              "first batch with undo journal", best.journaled.seconds,
              best.journaled.seconds / loop);
  if (!gFileRename.empty())
    std::printf("%-6s %8d  %-30s %8.3f s  %5.2fx the loop\n", kind.label, n, "file-rename (perl)",
                best.fileRename.seconds, best.fileRename.seconds / loop);
}

}  // namespace
}  // namespace tavorin::bench

int main(int argc, char** argv) {
  using namespace tavorin::bench;
  std::vector<int> sizes;
  // Line by line: a full run takes minutes.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int cardFiles = 200;
  int exfatFiles = 2000;
  std::string disk = std::filesystem::temp_directory_path().string();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--disk") == 0 && i + 1 < argc) {
      disk = argv[++i];
    } else if (std::strcmp(argv[i], "--card") == 0 && i + 1 < argc) {
      cardFiles = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--exfat") == 0 && i + 1 < argc) {
      exfatFiles = std::atoi(argv[++i]);
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {10000, 100000};

  std::vector<std::pair<std::string, std::string>> places;
  if (IsTmpfs("/dev/shm")) places.emplace_back("tmpfs", "/dev/shm");
  if (!IsTmpfs(disk)) {
    places.emplace_back("disk", disk);
    std::printf("disk: %s (%s)\n", disk.c_str(), FileSystemName(disk).c_str());
  } else {
    std::printf("(%s is tmpfs: no disk rows; name a disk folder with --disk DIR)\n", disk.c_str());
  }

  gFileRename = FindProgram("file-rename");
  if (gFileRename.empty())
    std::printf("file-rename: skipped, not installed (Debian's package rename)\n");

  const Measurement claimed = ClaimedFolderBatch(places.front().second);
  std::printf("2 files in a folder claiming 1 TiB: %.3f s, peak %.1f MiB (target < 10)\n",
              claimed.seconds, static_cast<double>(claimed.peakKiB) / 1024.0);

  const JournalStartUp journal = LargeJournalStartUp(places.front().second);
  std::printf(
      "a window opened after a batch of 1,000,000 files reads its %.0f MiB journal in pieces: "
      "%.3f s, peak %.1f MiB\n",
      journal.mebibytes, journal.read.seconds, static_cast<double>(journal.read.peakKiB) / 1024.0);

  std::printf("files six folders deep; best of 7 rounds up to 20,000 files, 3 above\n");
  std::printf(
      "baseline: open the folder, then fstatat + renameat2 per file; watched: the same\n"
      "with an inotify watch on the folder and one read of its news per file\n");
  std::printf("%-6s %8s  %-18s %9s %11s %7s %8s %9s %10s %8s\n", "place", "files", "run", "batch s",
              "baseline s", "ratio", "target", "peak MiB", "watched s", "ratio");
  for (const auto& [label, base] : places) {
    std::vector<Row> rows;
    for (int n : sizes) {
      const Row row = Measure(base, n, n <= 20000 ? 7 : 3);
      rows.push_back(row);
      for (const auto& [run, m, target] : {std::tuple{"first batch", row.first, "1.15"},
                                           std::tuple{"second batch", row.second, "0.50"},
                                           std::tuple{"new file in front", row.front, "1.30"}}) {
        std::printf("%-6s %8d  %-18s %9.3f %11.3f %7.2f %8s %9.1f %10.3f %8.2f\n", label.c_str(), n,
                    run, m.seconds, row.baseline.seconds, m.seconds / row.baseline.seconds, target,
                    static_cast<double>(m.peakKiB) / 1024.0, row.watched.seconds,
                    m.seconds / row.watched.seconds);
      }
      const double firstRatio = row.first.seconds / row.baseline.seconds;
      std::printf(
          "%-6s %8d  preview %.3f s, %.2fx the first batch (target 1.20), peak %.1f MiB "
          "(target < 100)\n",
          label.c_str(), n, row.preview.seconds, row.preview.seconds / row.first.seconds,
          static_cast<double>(row.preview.peakKiB) / 1024.0);
      const double journaledRatio = row.journaled.seconds / row.baseline.seconds;
      std::printf(
          "%-6s %8d  first batch with undo journal %.3f s, ratio %.2f (target %.2f: "
          "first batch %.2f + 0.10), %.2fx the watched floor\n",
          label.c_str(), n, row.journaled.seconds, journaledRatio, firstRatio + 0.10, firstRatio,
          row.journaled.seconds / row.watched.seconds);
      std::printf(
          "%-6s %8d  first batch %.2fx the watched floor (target 1.05); without the news bell "
          "(io_uring refused) %.3f s, %.2fx the watched floor\n",
          label.c_str(), n, row.first.seconds / row.watched.seconds, row.noBell.seconds,
          row.noBell.seconds / row.watched.seconds);
      if (!gFileRename.empty())
        std::printf(
            "%-6s %8d  file-rename (perl) %.3f s, ratio %.2f; first batch %.2f and with undo "
            "journal %.2f (target: both below it)\n",
            label.c_str(), n, row.fileRename.seconds, row.fileRename.seconds / row.baseline.seconds,
            firstRatio, journaledRatio);
      std::printf(
          "%-6s %8d  first batch without inotify %.3f s, %.2fx the same batch with it (target 3), "
          "peak %.1f MiB\n",
          label.c_str(), n, row.noNews.seconds, row.noNews.seconds / row.first.seconds,
          static_cast<double>(row.noNews.peakKiB) / 1024.0);
    }
    if (rows.size() == 2) {
      std::printf("%-6s growth %d -> %d files: first batch %.2fx (target 11), baseline %.2fx\n",
                  label.c_str(), sizes[0], sizes[1], rows[1].first.seconds / rows[0].first.seconds,
                  rows[1].baseline.seconds / rows[0].baseline.seconds);
    }
  }
  if (cardFiles > 0) MeasureCard(kVfatCard, places.front().second, places.back().second, cardFiles);
  if (exfatFiles > 0)
    MeasureCard(kExfatCard, places.front().second, places.back().second, exfatFiles);
  return 0;
}

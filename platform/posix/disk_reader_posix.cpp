#include "platform/posix/disk_reader_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/folder_posix.h"

namespace tavorin {

namespace {

// The folder itself, for the system calls: "" is the working directory.
std::string Spelling(const std::string& folder) { return folder.empty() ? "." : folder; }

}  // namespace

// Through folder handles, as the batch reads, so that the preview reaches
// as deep as the batch and foresees no failure the batch does not have.
bool PosixDiskReader::ReadFolder(const std::string& folder, Listing& listing) {
  const FolderHandle handle(Spelling(folder));
  struct stat st {};
  if (handle.Fd() < 0 || ::fstat(handle.Fd(), &st) != 0) return false;
  listing.identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  Listing read;
  read.identity = listing.identity;
  const int error = ForEachEntry(handle.Fd(), [&read](const char* name, bool isFolder) {
    (isFolder ? read.folders : read.files).emplace_back(name);
    return true;
  });
  // Part of a folder is not the folder: it is taken as unreadable.
  if (error != 0) return false;
  listing = std::move(read);
  return true;
}

std::string PosixDiskReader::WhyFoldersRefuse(const std::string& fromFolder,
                                              const std::string& toFolder) {
  const FolderHandle target(Spelling(toFolder));
  const FolderHandle source(Spelling(fromFolder));
  struct stat from {
  }, to{};
  if (target.Fd() < 0 || ::fstat(target.Fd(), &to) != 0)
    return "the folder \"" + toFolder + "\" does not exist";
  if (source.Fd() >= 0 && ::fstat(source.Fd(), &from) == 0 && from.st_dev != to.st_dev)
    return "it is on another drive than \"" + toFolder + "\"";
  for (const auto& [handle, name] :
       {std::pair{&source, &fromFolder}, std::pair{&target, &toFolder}})
    if (handle->Fd() >= 0 && ::faccessat(handle->Fd(), ".", W_OK | X_OK, 0) != 0)
      return "the folder \"" + *name + "\" may not be changed";
  return {};
}

std::size_t PosixDiskReader::MaxNameLength() const { return NAME_MAX; }

}  // namespace tavorin

#include "ReplaceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>

namespace tonegen {

namespace {

constexpr int MaxLinkHops = 40;  // the kernel's own limit for one lookup
constexpr int TemporaryTries = 100;

// Follows the symbolic links that Path names, one after the other, and leaves
// in Path the name of the file at the end of the chain. Exists tells whether
// that file is there, with its status in St. False when the chain cannot be
// followed (a loop, a name too long, a folder that may not be searched).
bool FollowLinks(std::string& Path, struct stat& St, bool& Exists) {
  for (int hops = 0;; ++hops) {
    if (::lstat(Path.c_str(), &St) != 0) {
      Exists = false;
      return errno == ENOENT;
    }
    if (!S_ISLNK(St.st_mode)) {
      Exists = true;
      return true;
    }
    if (hops == MaxLinkHops) return false;
    std::array<char, PATH_MAX> target;
    const ssize_t length = ::readlink(Path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<size_t>(length) == target.size()) return false;
    const std::string next(target.data(), static_cast<size_t>(length));
    // A relative link is read from the folder that holds the link.
    Path = next.front() == '/' ? next : Path.substr(0, Path.rfind('/') + 1) + next;
  }
}

// An existing file may be replaced when it is a regular file that the caller
// may write. Root passes every mode check, so a file without any write
// permission counts as read-only for it too; the rename alone would get round
// both.
bool MayReplace(const std::string& Path, const struct stat& St) {
  if (!S_ISREG(St.st_mode)) return false;
  if ((St.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return ::faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) == 0;
}

std::atomic<bool> unnamedTemporaries{true};

// A hidden name beside the target that no other export picks.
std::string TemporaryName() {
  static std::atomic<uint32_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return ".tonegen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(now.tv_nsec);
}

// Creates a new hidden file in Folder with Mode less the umask, and returns
// its descriptor (or -1) and its name.
int CreateTemporary(int Folder, mode_t Mode, std::string& Name) {
  for (int i = 0; i < TemporaryTries; ++i) {
    Name = TemporaryName();
    const int fd = ::openat(Folder, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int Fd, const void* Data, size_t Size) {
  const auto* next = static_cast<const uint8_t*>(Data);
  while (Size > 0) {
    const ssize_t written = ::write(Fd, next, Size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    Size -= static_cast<size_t>(written);
  }
  return true;
}

// Gives a replacement the old file's mode and, where the caller may set it
// (as root), its owner; otherwise the caller owns the new file, as after any
// other save. Then writes and flushes the contents.
bool Fill(int Fd, const struct stat* Old, const void* Data, size_t Size) {
  if (Old) {
    [[maybe_unused]] const bool ownerKept = ::fchown(Fd, Old->st_uid, Old->st_gid) == 0;
    if (::fchmod(Fd, Old->st_mode & 07777) != 0) return false;
  }
  return WriteAll(Fd, Data, Size) && ::fsync(Fd) == 0;
}

// Gives the file open as Fd the name Name in Folder, as linkat does (errno
// included). The descriptor's name under /proc needs no privilege; without
// /proc, a caller who may read any folder can link the descriptor itself.
bool LinkDescriptor(int Fd, int Folder, const char* Name) {
  const std::string self = "/proc/self/fd/" + std::to_string(Fd);
  if (::linkat(AT_FDCWD, self.c_str(), Folder, Name, AT_SYMLINK_FOLLOW) == 0) return true;
  return errno == ENOENT && ::linkat(Fd, "", Folder, Name, AT_EMPTY_PATH) == 0;
}

enum class Written { Done, Failed, Unsupported };

// Neither way of linking a descriptor is open to this caller.
Written LinkFailure() { return errno == ENOENT || errno == EPERM ? Written::Unsupported : Written::Failed; }

// Names the whole unnamed file Fd as Base. A new name is linked at once; an
// existing file is replaced by a rename from a hidden name, which only a kill
// between those two calls could leave behind.
Written Publish(int Fd, int Folder, const std::string& Base, bool Replacing) {
  if (!Replacing) {
    if (LinkDescriptor(Fd, Folder, Base.c_str())) return Written::Done;
    // A file that came meanwhile is replaced like any other.
    if (errno != EEXIST) return LinkFailure();
  }
  for (int i = 0; i < TemporaryTries; ++i) {
    const std::string temporary = TemporaryName();
    if (!LinkDescriptor(Fd, Folder, temporary.c_str())) {
      if (errno == EEXIST) continue;
      return LinkFailure();
    }
    if (::renameat(Folder, temporary.c_str(), Folder, Base.c_str()) == 0) return Written::Done;
    ::unlinkat(Folder, temporary.c_str(), 0);
    return Written::Failed;
  }
  return Written::Failed;
}

// Writes into a file that has no name until it is whole, so that a process
// killed while it writes leaves nothing behind.
Written WriteUnnamed(int Folder, const std::string& Base, const struct stat* Old, const void* Data, size_t Size) {
  // A replacement stays private until it has the old file's owner and mode;
  // a new file gets the mode any new file gets.
  const int fd = ::openat(Folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, Old ? 0600 : 0666);
  if (fd < 0) return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Written::Unsupported : Written::Failed;
  const Written result = Fill(fd, Old, Data, Size) ? Publish(fd, Folder, Base, Old != nullptr) : Written::Failed;
  ::close(fd);  // flushed already
  return result;
}

// The same with a hidden named file, where the file system has no unnamed
// ones: a process killed while it writes leaves that file behind.
bool WriteNamed(int Folder, const std::string& Base, const struct stat* Old, const void* Data, size_t Size) {
  std::string temporary;
  const int fd = CreateTemporary(Folder, Old ? 0600 : 0666, temporary);
  if (fd < 0) return false;
  bool ok = Fill(fd, Old, Data, Size);
  if (::close(fd) != 0) ok = false;
  ok = ok && ::renameat(Folder, temporary.c_str(), Folder, Base.c_str()) == 0;
  if (!ok) ::unlinkat(Folder, temporary.c_str(), 0);
  return ok;
}

}  // namespace

void UseUnnamedTemporaryFiles(bool Use) { unnamedTemporaries = Use; }

bool ReplaceFileWhole(const std::string& Name, const void* Data, size_t Size) {
  // A name cut short at a NUL would stand for some other file.
  if (Name.find('\0') != std::string::npos) return false;
  std::string path = Name;
  struct stat old {};
  bool exists = false;
  if (!FollowLinks(path, old, exists)) return false;
  if (exists && !MayReplace(path, old)) return false;

  const size_t slash = path.rfind('/');
  const std::string folderName = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return false;
  // Everything below works relative to the folder, so that the temporary
  // file lies beside the final one and a long path stays as long as it was.
  int folder = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may be written but not listed still takes new files.
  if (folder < 0 && errno == EACCES) folder = ::open(folderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;

  const struct stat* replaced = exists ? &old : nullptr;
  Written result = unnamedTemporaries ? WriteUnnamed(folder, base, replaced, Data, Size) : Written::Unsupported;
  if (result == Written::Unsupported)
    result = WriteNamed(folder, base, replaced, Data, Size) ? Written::Done : Written::Failed;
  // Makes the new name itself last. The new file is in place by now, so a
  // folder that cannot be flushed (or was opened only as a path) does not
  // turn the export into a failure.
  if (result == Written::Done) ::fsync(folder);
  ::close(folder);
  return result == Written::Done;
}

}  // namespace tonegen

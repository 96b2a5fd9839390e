#include "platform/run/whole_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run/temporaries.h"

namespace platform {

bool unnamed_temporaries = true;

namespace {

std::string error_text(int error) {
  return std::strerror(error);
}

// A path's folder and the name in it.
struct place {
  std::string folder, name;
};
place split(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The text of a symbolic link; false with errno when it cannot be read.
bool read_link(const std::string& path, std::string& to) {
  to.resize(256);
  for (;;) {
    auto n = ::readlink(path.c_str(), to.data(), to.size());
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < to.size()) {
      to.resize(static_cast<std::size_t>(n));
      return true;
    }
    to.resize(to.size() * 2);
  }
}

// `path` with the links at its end followed to the name that they lead to,
// there or not (the folders on the way are the system's to follow); false
// with errno on a loop or a link that cannot be read.
bool follow_links(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat about {};
    if (::lstat(path.c_str(), &about) != 0 || !S_ISLNK(about.st_mode)) return true;
    std::string to;
    if (!read_link(path, to)) return false;
    path = to.starts_with('/') ? to : split(path).folder + "/" + to;
  }
  errno = ELOOP;
  return false;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    auto n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes into a device as it is. It is opened and written without waiting,
// so that one that takes nothing now (a terminal held by flow control, a
// line with no carrier) fails at once instead of holding the run.
bool write_into(const std::string& path, std::string_view bytes, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = error_text(errno);
    return false;
  }
  bool ok = write_all(fd, bytes);
  int error = errno;
  if (::close(fd) != 0 && ok && errno != EINTR) {
    ok = false;
    error = errno;
  }
  if (!ok) why = error_text(error);
  return ok;
}

// Takes the room for the first `size` bytes of a file; 0, or the error.
int take_room(int fd, off_t size) {
#ifdef __linux__
  // The system's own call only: the C library's stand-in for a file system
  // without it would read the file, which is open for writing alone.
  // The file grows to the size at once, so that the largest file allowed
  // is asked about too.
  return ::fallocate(fd, 0, 0, size) == 0 ? 0 : errno;
#else
  return ::posix_fallocate(fd, 0, size);
#endif
}

// Writes over a file of more than one name where it is, so that every name
// keeps showing it. The room is taken first, so that a full disk or the
// largest file allowed fails before a byte of the old text changes.
bool write_in_place(const std::string& path, std::string_view bytes, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = error_text(errno);
    return false;
  }
  auto size = static_cast<off_t>(bytes.size());
  int error = size > 0 ? take_room(fd, size) : 0;
  // A file system that cannot say beforehand is written all the same.
  bool ok = error == 0 || error == EOPNOTSUPP || error == ENOSYS;
  for (off_t at = 0; ok && at < size;) {
    auto n = ::pwrite(fd, bytes.data() + at, bytes.size() - static_cast<std::size_t>(at), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      error = n < 0 ? errno : ENOSPC;
    } else {
      at += n;
    }
  }
  if (ok && (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0)) {
    ok = false;
    error = errno;
  }
  if (::close(fd) != 0 && ok && errno != EINTR) {
    ok = false;
    error = errno;
  }
  if (!ok) why = error_text(error);
  return ok;
}

std::string temporary_name(const place& at) {
  static std::atomic<unsigned> serial = 0;
  return at.folder + "/" + temporary_for(at.name, static_cast<unsigned long>(::getpid()), serial++);
}

// Removes the temporaries for `at` whose process is gone: it was killed
// between making one and giving it its name. Another process's that is still
// running is writing the same file now, and is left alone.
void remove_stale(const place& at) {
  DIR* folder = ::opendir(at.folder.c_str());
  if (!folder) return;
  while (const dirent* entry = ::readdir(folder)) {
    auto pid = static_cast<pid_t>(maker_of(entry->d_name, at.name));
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat about {};
    if (::fstatat(::dirfd(folder), entry->d_name, &about, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(about.st_mode))
      ::unlinkat(::dirfd(folder), entry->d_name, 0);
  }
  ::closedir(folder);
}

// A file being written: unnamed (O_TMPFILE), or under its temporary name.
struct temporary {
  int fd = -1;
  std::string name;

  temporary() = default;
  temporary(const temporary&) = delete;
  temporary& operator=(const temporary&) = delete;
  ~temporary() {
    if (!name.empty()) ::unlink(name.c_str());
    if (fd >= 0) ::close(fd);
  }
};

// Makes the temporary in the folder of `at`, with the mode that a new file
// there takes (0666 less the umask); false with errno.
bool make_temporary(const place& at, temporary& t) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  // An unnamed file is given its name through its descriptor's entry in /proc.
  if (unnamed_temporaries && ::access("/proc/self/fd", X_OK) == 0) {
    t.fd = ::open(at.folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (t.fd >= 0) return true;
    // The system or the file system has no unnamed files.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
#endif
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = temporary_name(at);
    t.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (t.fd >= 0) {
      t.name = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Gives the unnamed temporary the name `path`; EEXIST when it is taken.
bool link_unnamed(const temporary& t, const std::string& path) {
  std::string self = "/proc/self/fd/" + std::to_string(t.fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Gives the whole temporary the name `path`: in the place of the file there,
// or, `never_over`, only where there is none (EEXIST then); false with errno.
bool put_in_place(temporary& t, const place& at, const std::string& path, bool never_over) {
  if (t.name.empty()) {
    if (never_over) return link_unnamed(t, path);
    // A link is never made over a file: a name of its own, then the rename.
    for (int tries = 0; tries < 100 && t.name.empty(); ++tries) {
      std::string name = temporary_name(at);
      if (link_unnamed(t, name)) {
        t.name = name;
      } else if (errno != EEXIST) {
        return false;
      }
    }
    if (t.name.empty()) return false;
  }
  if (!never_over) {
    if (::rename(t.name.c_str(), path.c_str()) != 0) return false;
    t.name.clear();
    return true;
  }
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, t.name.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    t.name.clear();
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A second name, which is never made over one that is there, and the
  // temporary's name let go of.
  if (::link(t.name.c_str(), path.c_str()) != 0) return false;
  ::unlink(t.name.c_str());
  t.name.clear();
  return true;
}

// Writes `bytes` whole at `path`, a name that is not a link: over the regular
// file there (`old`, null when there is none) or, `never_over`, only where
// nothing is.
new_file write_whole(const std::string& path, const struct stat* old, std::string_view bytes,
                     bool never_over, std::string& why) {
  place at = split(path);
  if (at.name.empty()) {
    why = error_text(path.empty() ? ENOENT : EISDIR);
    return new_file::failed;
  }
  remove_stale(at);
  temporary t;
  auto fail = [&] {
    why = error_text(errno);
    return new_file::failed;
  };
  if (!make_temporary(at, t)) return fail();
  if (!write_all(t.fd, bytes)) return fail();
  if (old) {
    // The owner first: giving a file away clears its set-user-ID bits. Only
    // root may give a file away, and others keep theirs as they are.
    if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
      (void)!::fchown(t.fd, old->st_uid, old->st_gid);
    if (::fchmod(t.fd, old->st_mode & 07777) != 0) return fail();
  }
  // On the disk before it has its name, so that a crash leaves one whole file.
  if (::fsync(t.fd) != 0) return fail();
  if (!put_in_place(t, at, path, never_over)) {
    if (never_over && errno == EEXIST) return new_file::taken;
    return fail();
  }
  return new_file::written;
}

// Where a write of a file goes, and what is there now.
struct target {
  std::string path; // the file's name with the links at its end followed
  bool there = false;
  struct stat about {};
};

// The questions asked before a file is replaced: false with the reason in
// `why`, and in `folder` the folder's name when the fault is the folder's.
bool look_at(const std::string& file, target& t, std::string& why, std::string* folder) {
  if (folder) folder->clear();
  auto fail = [&](int error) {
    why = error_text(error);
    return false;
  };
  t.path = file;
  if (!follow_links(t.path)) return fail(errno);
  t.there = ::stat(t.path.c_str(), &t.about) == 0;
  if (!t.there && errno != ENOENT) return fail(errno);
  if (t.there) {
    if (S_ISDIR(t.about.st_mode)) return fail(EISDIR);
    // Opening a pipe that nobody reads waits for a reader, maybe for ever.
    if (S_ISFIFO(t.about.st_mode) || S_ISSOCK(t.about.st_mode)) {
      why = S_ISFIFO(t.about.st_mode) ? "it is a named pipe, not a file"
                                      : "it is a socket, not a file";
      return false;
    }
    bool device = !S_ISREG(t.about.st_mode);
    if (!device && (t.about.st_mode & 0222) == 0) {
      why = "the file is read-only";
      return false;
    }
    if (::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);
    // A device is written into, and a file of more than one name where it
    // is: nothing new is made in their folder.
    if (device || t.about.st_nlink > 1) return true;
  }
  // The new file is made beside the old one, in its folder.
  place at = split(t.path);
  if (at.name.empty()) return fail(t.path.empty() ? ENOENT : EISDIR);
  auto folder_fault = [&](int error) {
    if (folder) *folder = at.folder;
    return fail(error);
  };
  struct stat about {};
  if (::stat(at.folder.c_str(), &about) != 0) return folder_fault(errno);
  if (!S_ISDIR(about.st_mode)) return folder_fault(ENOTDIR);
  if (::faccessat(AT_FDCWD, at.folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return folder_fault(errno);
  return true;
}

} // namespace

bool can_replace_file(const std::string& file, std::string& why, std::string* folder) {
  target t;
  return look_at(file, t, why, folder);
}

bool replace_file(const std::string& file, std::string_view bytes, std::string& why,
                  std::string* folder) {
  target t;
  if (!look_at(file, t, why, folder)) return false;
  if (t.there && !S_ISREG(t.about.st_mode)) return write_into(t.path, bytes, why);
  if (t.there && t.about.st_nlink > 1) return write_in_place(t.path, bytes, why);
  return write_whole(t.path, t.there ? &t.about : nullptr, bytes, false, why) == new_file::written;
}

new_file write_new_file(const std::string& file, std::string_view bytes, std::string& why) {
  struct stat about {};
  if (::lstat(file.c_str(), &about) == 0) return new_file::taken;
  return write_whole(file, nullptr, bytes, true, why);
}

} // namespace platform

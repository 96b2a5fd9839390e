// Files written whole on Windows: the new file is written in full under a
// name of its own in the folder it goes in, with write-through and flushed
// to the disk, and then put in the place of the old one by ReplaceFileW
// (which keeps the old file's attributes and security) or given its name by
// MoveFileExW with write-through. Names are UTF-16 for Windows.
//
// A file that another program holds open without sharing its deletion (an
// editor, a viewer, a virus scanner having a look) cannot be replaced while
// it does; the write is tried again for a moment, and then it fails with the
// old file as it was, never lost.
#include "platform/run/whole_file.h"

#include <windows.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <string>
#include <thread>

#include "platform/windows/text.h"

namespace platform {

bool unnamed_temporaries = true; // Windows has no unnamed files: always named
std::chrono::milliseconds in_use_patience{1500};

namespace {

// How often a file that another program holds is tried again while it is
// waited for.
constexpr auto in_use_retry = std::chrono::milliseconds(50);

struct place {
  std::string folder, name;
};
place split(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? path.substr(0, 1) : path.substr(0, slash), path.substr(slash + 1)};
}

std::string last_error() {
  return windows_error_text(::GetLastError());
}

// Whether another program holds the file so that it cannot be replaced now
// (it shares no deletion), asked before ReplaceFileW, which can leave a
// temporary of its own behind when it finds that out halfway.
bool held(const std::wstring& path) {
  HANDLE file =
      ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    ::CloseHandle(file);
    return false;
  }
  DWORD error = ::GetLastError();
  ::SetLastError(error);
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool held_by_another(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED;
}

std::string reason(DWORD error) {
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
      error == ERROR_UNABLE_TO_REMOVE_REPLACED)
    return "another program has the file open";
  return windows_error_text(error);
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30)), put = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &put, nullptr)) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

// Writes into a device or a pipe as it is.
bool write_into(const std::wstring& path, std::string_view bytes, std::string& why) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = last_error();
    return false;
  }
  bool ok = write_all(file, bytes);
  if (!ok) why = last_error();
  ::CloseHandle(file);
  return ok;
}

// Temporaries for the name NAME are called .NAME.PID-N.part, PID the process
// that makes them, so that a later write can tell those whose process is
// gone.
constexpr std::string_view temporary_end = ".part";

// Built by appends: GCC 12 at -O3 takes a C string put before a string for
// an overlapping copy (-Wrestrict), wrongly.
std::string temporary_start(const std::string& name) {
  std::string start = ".";
  start += name.substr(0, 200);
  start += ".";
  return start;
}

std::string temporary_name(const place& at) {
  static std::atomic<unsigned> serial = 0;
  return at.folder + "\\" + temporary_start(at.name) + std::to_string(::GetCurrentProcessId()) +
         "-" + std::to_string(serial++) + std::string(temporary_end);
}

// The process that made a temporary for `name` called `entry`; 0 when
// `entry` is not one.
DWORD maker_of(std::string_view entry, const std::string& name) {
  std::string start = temporary_start(name);
  if (!entry.starts_with(start) || !entry.ends_with(temporary_end)) return 0;
  entry = entry.substr(start.size(), entry.size() - start.size() - temporary_end.size());
  auto dash = entry.find('-');
  if (dash == std::string_view::npos || dash + 1 == entry.size()) return 0;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (i != dash && (entry[i] < '0' || entry[i] > '9')) return 0;
  }
  DWORD pid = 0;
  auto [end, error] = std::from_chars(entry.data(), entry.data() + dash, pid);
  if (error != std::errc() || end != entry.data() + dash) return 0;
  return pid;
}

bool process_gone(DWORD pid) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;
  bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// Removes the temporaries for `at` whose process is gone: it was ended
// between making one and giving it its name.
void remove_stale(const place& at) {
  WIN32_FIND_DATAW found;
  std::wstring pattern = wide(at.folder + "\\" + temporary_start(at.name) + "*.part");
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string entry = narrow(found.cFileName);
    DWORD pid = maker_of(entry, at.name);
    if (pid == 0 || pid == ::GetCurrentProcessId() || !process_gone(pid)) continue;
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      ::DeleteFileW(wide(at.folder + "\\" + entry).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// The file being written, under its temporary name, removed unless it was
// given its name.
struct temporary {
  HANDLE file = INVALID_HANDLE_VALUE;
  std::wstring name;

  temporary() = default;
  temporary(const temporary&) = delete;
  temporary& operator=(const temporary&) = delete;
  ~temporary() {
    close();
    if (!name.empty()) ::DeleteFileW(name.c_str());
  }
  void close() {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
  }
};

bool make_temporary(const place& at, temporary& t) {
  for (int tries = 0; tries < 100; ++tries) {
    std::wstring name = wide(temporary_name(at));
    t.file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (t.file != INVALID_HANDLE_VALUE) {
      t.name = name;
      return true;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

// Gives the whole temporary the name `path`, in the place of the file there
// or, `never_over`, only where there is none (ERROR_ALREADY_EXISTS then).
// The name's own attributes are the old file's, or a plain file's.
bool put_in_place(temporary& t, const std::wstring& path, bool never_over) {
  if (never_over) {
    if (!::MoveFileExW(t.name.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
    t.name.clear();
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return true;
  }
  auto until = std::chrono::steady_clock::now() + in_use_patience;
  for (;;) {
    DWORD error = ERROR_SHARING_VIOLATION;
    if (!held(path)) {
      if (::ReplaceFileW(path.c_str(), t.name.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                         nullptr, nullptr)) {
        t.name.clear();
        return true;
      }
      error = ::GetLastError();
    }
    // Nothing there to replace (any more): the temporary is given the name.
    if (error == ERROR_FILE_NOT_FOUND) {
      if (!::MoveFileExW(t.name.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
      t.name.clear();
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      return true;
    }
    if (!held_by_another(error) || std::chrono::steady_clock::now() >= until) {
      ::SetLastError(error);
      return false;
    }
    std::this_thread::sleep_for(in_use_retry);
  }
}

new_file write_whole(const std::string& path, std::string_view bytes, bool never_over,
                     std::string& why) {
  place at = split(path);
  if (at.name.empty()) {
    why = windows_error_text(path.empty() ? ERROR_FILE_NOT_FOUND : ERROR_DIRECTORY);
    return new_file::failed;
  }
  remove_stale(at);
  temporary t;
  auto fail = [&] {
    why = reason(::GetLastError());
    return new_file::failed;
  };
  if (!make_temporary(at, t)) return fail();
  if (!write_all(t.file, bytes)) return fail();
  // On the disk before it has its name, so that a crash leaves one whole file.
  if (!::FlushFileBuffers(t.file)) return fail();
  t.close();
  if (!put_in_place(t, wide(path), never_over)) {
    DWORD error = ::GetLastError();
    if (never_over && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
      return new_file::taken;
    why = reason(error);
    return new_file::failed;
  }
  return new_file::written;
}

} // namespace

namespace {

// What replace_file finds at a name before it writes.
struct target {
  std::wstring path;
  bool there = false;
  bool device = false; // NUL, CON: written into as it is
  DWORD links = 1;     // the names of the file there
};

// Asks what replace_file asks before it writes anything: false with the
// reason in `why`, and in `folder` the folder's name when the fault is the
// folder's.
bool look_at(const std::string& file, target& t, std::string& why, std::string* folder) {
  if (folder) folder->clear();
  t.path = wide(file);
  DWORD attributes = ::GetFileAttributesW(t.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      // A device (NUL, CON) or a pipe has no attributes to give.
      HANDLE there = ::CreateFileW(t.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
      if (there != INVALID_HANDLE_VALUE) {
        DWORD type = ::GetFileType(there);
        ::CloseHandle(there);
        if (type == FILE_TYPE_CHAR) {
          t.there = t.device = true;
          return true;
        }
        if (type == FILE_TYPE_PIPE) {
          why = "is a named pipe, not a file";
          return false;
        }
      }
      if (error != ERROR_PATH_NOT_FOUND) {
        why = reason(error);
        return false;
      }
    }
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    why = "is a folder";
    return false;
  } else if (attributes & FILE_ATTRIBUTE_READONLY) {
    why = "the file is read-only";
    return false;
  } else {
    t.there = true;
    HANDLE there =
        ::CreateFileW(t.path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION about{};
    if (there != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(there, &about))
      t.links = about.nNumberOfLinks;
    if (there != INVALID_HANDLE_VALUE) ::CloseHandle(there);
  }
  // The new file is made beside the old one, in its folder.
  std::string in = split(file).folder;
  DWORD folder_attributes = ::GetFileAttributesW(wide(in).c_str());
  if (folder_attributes == INVALID_FILE_ATTRIBUTES ||
      !(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    why = folder_attributes == INVALID_FILE_ATTRIBUTES ? reason(::GetLastError())
                                                       : windows_error_text(ERROR_DIRECTORY);
    if (folder) *folder = in;
    return false;
  }
  return true;
}

// Writes over a file of more than one name where it is, so that every name
// shows the new bytes: a crash during the write can leave a mix of the two.
bool write_in_place(const std::wstring& path, std::string_view bytes, std::string& why) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_WRITE_THROUGH, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = reason(::GetLastError());
    return false;
  }
  bool ok = write_all(file, bytes) && ::SetEndOfFile(file) && ::FlushFileBuffers(file);
  if (!ok) why = reason(::GetLastError());
  ::CloseHandle(file);
  return ok;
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
  if (t.device) return write_into(t.path, bytes, why);
  if (t.there && t.links > 1) return write_in_place(t.path, bytes, why);
  return write_whole(file, bytes, false, why) == new_file::written;
}

new_file write_new_file(const std::string& file, std::string_view bytes, std::string& why) {
  if (::GetFileAttributesW(wide(file).c_str()) != INVALID_FILE_ATTRIBUTES) return new_file::taken;
  return write_whole(file, bytes, true, why);
}

} // namespace platform

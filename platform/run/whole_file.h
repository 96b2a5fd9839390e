// Files written whole: the settings, the shots and the window's F12 pictures.
// A file is made in full under a name of its own in the folder it goes in,
// flushed to the disk, and only then given its name in one step, so that
// whoever reads the name (or the disk after a crash) finds the old file or
// the new one, never a part of either (a file of more than one name is
// written where it is: below). A failure leaves the old file as it
// was and no temporary beside it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

// Puts `bytes` in the place of `file`, making it when it is not there; false
// with the reason in `why` (the reason only: the caller names the file), and,
// when `folder` is given, the folder's name in it when the fault is the
// folder's (it is not there, or takes no new file), else nothing.
// - What it replaces must be a file: a folder, a named pipe or a socket is
//   refused, so that nothing ever waits for a reader that may not come.
// - A symbolic link is followed to the file that it names, which is
//   replaced (or made, when the link dangles); the link stays as it is.
// - A file of more than one name (a hard link) is written over where it is,
//   so that every name shows the new bytes, as a symbolic link does: the
//   room is taken first, so that a full disk leaves the old bytes, but a
//   crash during the write can leave a mix of the two.
// - A file that is there keeps its mode, and its owner where the process may
//   give it; one with no write permission bit is refused, even to root, and
//   so is one that the process may not write.
// - A device is written into directly, without waiting: there is nothing to
//   replace.
// - The temporaries that earlier writes to the same file left behind, when
//   their process was killed before it could remove them, are removed.
bool replace_file(const std::string& file, std::string_view bytes, std::string& why,
                  std::string* folder = nullptr);

// Whether replace_file would write `file` now: the questions that it asks
// before it writes anything, for a caller that must know at its start.
bool can_replace_file(const std::string& file, std::string& why, std::string* folder = nullptr);

enum class new_file { written, taken, failed };

// Writes `bytes` as `file` only where no file of that name is there, so that
// it is never written over: `taken`, with nothing written, when the name is
// there already (even as a link, dangling or not, or as a device); `failed`
// with the reason in `why`. The file appears whole or not at all.
new_file write_new_file(const std::string& file, std::string_view bytes, std::string& why);

// Whether a temporary may be made without a name (O_TMPFILE), to be linked
// into its folder only once it is whole, where the folder's file system
// allows; else it has a name from the start. On unless turned off, which the
// tests do to try the other way.
extern bool unnamed_temporaries;

#ifdef _WIN32
// How long a file that another program holds open without sharing its
// deletion (an editor, a viewer, a virus scanner having a look) is waited
// for before the write fails, the old file as it was; the tests shorten it.
extern std::chrono::milliseconds in_use_patience;
#endif

} // namespace platform

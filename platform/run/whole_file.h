// Files written whole: the settings, the shots and the window's F12 pictures.
// A file is made in full under a name of its own in the folder it goes in,
// flushed to the disk, and only then given its name in one step, so that
// whoever reads the name (or the disk after a crash) finds the old file or
// the new one, never a part of either. A failure leaves the old file as it
// was and no temporary beside it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform {

// Puts `bytes` in the place of `file`, making it when it is not there; false
// with the reason in `why` (the reason only: the caller names the file).
// - A symbolic link is followed to the file that it names, which is
//   replaced (or made, when the link dangles); the link stays as it is.
// - A file that is there keeps its mode, and its owner where the process may
//   give it; one with no write permission bit is refused, even to root, and
//   so is one that the process may not write.
// - A device or a pipe is written into directly: there is nothing to replace.
// - The temporaries that earlier writes to the same file left behind, when
//   their process was killed before it could remove them, are removed.
bool replace_file(const std::string& file, std::string_view bytes, std::string& why);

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

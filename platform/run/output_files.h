// The files under the run's text outputs (platform/run/outputs.h): each line
// goes to its file in one write, and the file is opened, emptied, closed or
// removed again here, on POSIX systems in output_files.cpp and on Windows in
// output_files_windows.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace platform {

struct output {
  std::string name;
  int fd = -1;
  bool made = false;   // the run made the file, so it may remove it again
  std::string made_as; // where, when that is not `name` (a link led there)
  bool failed = false; // a write failed: the fault has been told
  off_t whole = 0;     // the bytes of the lines written whole
};

// One line in one write; the rest of it again if the system took only part.
// A file that could take only part of a line (a full disk) is cut back to
// the end of the line before. False when it could not be written (the fault
// is told on stderr once, and the file is written no more).
bool write_line(output& out, const char* text, std::size_t size);
bool write_line(output& out, const std::string& line);

// Opens a file for writing without emptying it; a new one is made, also
// where a link to no file is (the file that it names). A file that another
// run is writing is refused.
bool open_one(output& out, const std::string& name, std::string& why);

// Closes a file; a file that the run made is removed when `drop` holds.
bool close_one(output& out, bool drop);

// Empties a file that was there before (a device or a pipe stays as it is).
bool empty_one(output& out, std::string& why);

} // namespace platform

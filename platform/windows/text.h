// Text between the program, which keeps its names and messages in UTF-8, and
// Windows, whose calls take names in UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to UTF-16 and back; a byte that is not UTF-8 becomes U+FFFD.
std::wstring wide(std::string_view text);
std::string narrow(std::wstring_view text);

// What Windows says of an error code (GetLastError()), in words, without the
// full stop and line end it ends with.
std::string windows_error_text(unsigned long error);

} // namespace platform

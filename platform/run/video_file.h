// What the run knows of a video file before anything runs: the form that
// its ending names and whether it can be written (the video itself is made
// by the host that films the run, platform/hosts/shared/filmed.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class video_form { mp4, webm, gif };

// The form that a file's ending names (in any case), or nothing.
std::optional<video_form> video_form_of(std::string_view file);

// The frames a second of a form: 60, and 50 for a GIF (its delays are in
// hundredths, and players show a delay under two as ten).
int video_rate(video_form form);

// Whether a video can be written to `file`, looked at before anything runs:
// an ending that names a form, not a folder, a folder that is there, takes
// new files and has room on its disk (a device or a pipe is written into as
// it is). False, with `why` naming the file and the reason, when it cannot.
bool video_can_be_written(const std::string& file, std::string& why);

// The start of the message that a video cannot be written.
std::string video_fault(const std::string& file, const std::string& why);

} // namespace platform

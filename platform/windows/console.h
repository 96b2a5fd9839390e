// Where the program's messages go on Windows. Gridfall is a Windows (GUI)
// program, so that Explorer opens no console window for it; started from a
// console (Command Prompt, PowerShell, Windows Terminal), it writes to that
// console, and with its output sent elsewhere (a file, a pipe), there.
// Started with neither, what it would have printed (a wrong option, --help,
// a fault of the window) is shown in a message box as it ends.
#pragma once

namespace platform {

// Connects the standard output and error to the console that the program
// was started from, when they lead nowhere; else gathers them for
// show_gathered_messages().
void attach_console();

// Shows what was gathered, if anything, in a message box; `failed` gives it
// the box's error icon.
void show_gathered_messages(bool failed);

} // namespace platform

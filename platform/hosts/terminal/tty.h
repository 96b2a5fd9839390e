// The terminal itself: taken for the game (raw mode, no echo, the alternate
// screen, no cursor, no line wrap, pastes bracketed) and given back as it was on every way out.
// The normal ways out call `give_back_terminal`; the others are caught here:
// a failed assertion, std::terminate and a crash (the signals SIGABRT,
// SIGSEGV, SIGBUS, SIGFPE and SIGILL give the terminal back before they do
// what they did before), and every other signal that would end the program
// as it is (SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU and the rest). SIGINT,
// SIGTERM and SIGHUP stop the run itself (platform/run/signals.h), which then
// gives the terminal back. The terminal's own keys for signals stay as they
// are: Ctrl-C interrupts, Ctrl-\ quits, and Ctrl-Z (or SIGTSTP) stops the
// program as a job: the terminal is given back, and taken again when the
// program is continued.
#pragma once

#include <string>
#include <string_view>

#include "platform/hosts/terminal/layout.h"

namespace platform::term {

// Takes the terminal of standard input and output. `leaving` is sent before
// the rest when it is given back. Messages written to standard error
// meanwhile are held, and shown after the terminal is given back. False,
// with `why`, when it cannot be had.
bool take_terminal(std::string_view leaving, std::string& why);

// Gives the terminal back: what a picture left half written is cut short,
// the screen, cursor, line wrap and modes are as they were, and the held
// messages are shown. Only the first call does anything; safe in a signal
// handler.
void give_back_terminal();

// Gives it back and lets go of everything that taking it set up.
void release_terminal();

// Where pictures are written: the terminal, opened apart from standard
// output so that it can be written without blocking.
int terminal_out();

terminal_size terminal_size_now();

// Whether the terminal changed its size, or the program was continued after
// a stop (its modes may have been changed meanwhile), since the last call.
bool terminal_resized();
bool terminal_continued();

// Raw mode once more.
void raw_mode_again();

// Whether the program was asked to stop (Ctrl-Z, SIGTSTP) since the last
// call.
bool terminal_stop_asked();

// Gives the terminal back, stops the program's process group as the signal
// would have, and takes the terminal again once it is continued (with the
// modes it then has as the ones to give back). The screen is then blank.
void stop_for_job_control();

} // namespace platform::term

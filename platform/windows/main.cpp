// The program's entry on Windows: the command line comes in UTF-16 and is
// handed to the run in UTF-8, as on every other system; the messages go to
// the console that the program was started from, or else to a message box.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/run/run.h"
#include "platform/windows/console.h"
#include "platform/windows/text.h"

int wmain(int argc, wchar_t** wide_argv) {
  platform::attach_console();
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) words.push_back(platform::narrow(wide_argv[i]));
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int status = platform::run(argc, argv.data(), gridfall, platform::host_kinds());
  platform::show_gathered_messages(status != 0);
  return status;
}

// The program's entry: the platform owns the command line and the machine,
// and runs the game on it.
#include "game/loop.h"
#include "platform/hosts/hosts.h"
#include "platform/hosts/shared/filmed.h"
#include "platform/run/run.h"

int main(int argc, char** argv) {
  return platform::run(argc, argv, gridfall, platform::host_kinds(), platform::film_run);
}

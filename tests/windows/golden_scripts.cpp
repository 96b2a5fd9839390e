// Writes the golden runs' key scripts as files, golden-SEED.keys in the folder
// named, for tests/windows/wine_test.sh to replay with the Linux build and
// under Wine with the Windows one.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/run/golden_scripts.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gridfall_golden_scripts FOLDER\n");
    return 2;
  }
  for (unsigned seed : golden_seeds) {
    std::string file = std::string(argv[1]) + "/golden-" + std::to_string(seed) + ".keys";
    std::ofstream out(file, std::ios::binary);
    out << golden_script(seed);
    if (!out.flush()) {
      std::fprintf(stderr, "gridfall_golden_scripts: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}

// Another process that changes a file the tests' exports keep (started by
// snapshot_edits_test):
//
//   snapshot_writer TARGET A [B COUNT]
//
// Puts a copy of file A in place of TARGET by a rename over it; with B and
// COUNT, COUNT times by turns A, B, A, ... A rename that another process
// stops (one holding TARGET open) is retried. Exits 0 when every rename was
// made.
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return 2;
  const std::string target = argv[1];
  const int count = argc == 5 ? std::atoi(argv[4]) : 1;
  const std::string tmp = target + ".writer.tmp";
  for (int i = 0; i < count; ++i) {
    const char* from = (i % 2 == 0 || argc == 3) ? argv[2] : argv[3];
    if (!CopyFileA(from, tmp.c_str(), FALSE)) return 1;
    int tries = 0;
    while (!MoveFileExA(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      if (++tries > 10000) return 1;  // about 10 s: readers on several threads keep opening it
      Sleep(1);
    }
  }
  return 0;
}

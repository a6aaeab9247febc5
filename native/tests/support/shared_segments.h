#pragma once
// The shared-memory segments this process made, as the system lists them.
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace pictavo::testing {

struct SegmentEntry {
  std::size_t bytes = 0;
  int attached = 0;  // processes mapping it; the X server is one
};

// By segment id; a segment marked for removal is listed until its last mapping goes.
inline std::map<int, SegmentEntry> own_segments() {
  std::map<int, SegmentEntry> out;
  std::ifstream list("/proc/sysvipc/shm");
  std::string line;
  std::getline(list, line);  // the heading
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    long key = 0, perms = 0, creator = 0, last = 0;
    int id = 0, attached = 0;
    std::size_t bytes = 0;
    if (fields >> key >> id >> perms >> bytes >> creator >> last >> attached && creator == getpid()) {
      out[id] = SegmentEntry{bytes, attached};
    }
  }
  return out;
}

}  // namespace pictavo::testing

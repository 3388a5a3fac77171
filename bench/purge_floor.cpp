// The floor of PURGE: lists the directory once and deletes every *.msg file
// in it through the directory's handle (one unlinkat a file).
//
//   purge_floor MAIL-DIR
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: purge_floor MAIL-DIR\n");
    return 2;
  }
  const int dir = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<std::string> names;
  DIR* listing = ::fdopendir(::dup(dir));
  while (dirent* entry = ::readdir(listing)) {
    const std::size_t length = std::strlen(entry->d_name);
    if (length > 4 && strcasecmp(entry->d_name + length - 4, ".msg") == 0) names.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  for (const std::string& name : names) {
    if (::unlinkat(dir, name.c_str(), 0) != 0) {
      std::perror(name.c_str());
      return 1;
    }
  }
  return 0;
}

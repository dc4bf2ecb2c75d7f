#pragma once

// The one owner of an open C file: every file the program opens for itself is held by a
// FilePtr, which closes it on every path out of the function, and a file that was written is
// closed through close_written, which tells whether everything reached the disk. The log and
// output streams are not files of one function and are closed where the run ends.

#include <cerrno>
#include <cstdio>
#include <memory>

namespace corvela {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` with the fopen `mode`; empty when it cannot be opened, errno telling why.
inline FilePtr open_file(const char* path, const char* mode) {
  return FilePtr(std::fopen(path, mode));
}

// Closes a written file and returns 0 when every write and the close succeeded, else -1
// with errno set to the reason (EIO when the library kept none). A full disk often shows
// only when the buffer is flushed at the close. An empty FilePtr answers 0.
[[nodiscard]] inline int close_written(FilePtr& file) {
  std::FILE* f = file.release();
  if (f == nullptr) return 0;
  const int earlier = errno;
  errno = 0;
  const bool writeFailed = std::ferror(f) != 0;
  const bool closeFailed = std::fclose(f) != 0;
  if (closeFailed) {
    if (errno == 0) errno = EIO;
    return -1;
  }
  if (writeFailed) {
    errno = earlier != 0 ? earlier : EIO;
    return -1;
  }
  errno = earlier;
  return 0;
}

}  // namespace corvela

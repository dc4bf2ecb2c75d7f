// The file owner: a written file tells at its close whether everything reached the disk.

#include "run/file_ptr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

using corvela::close_written;
using corvela::FilePtr;
using corvela::open_file;

TEST(FilePtr, CloseWrittenTellsWhetherTheWritesReachedTheFile) {
  const std::string path = testing::TempDir() + "file_ptr_test.txt";
  FilePtr good = open_file(path.c_str(), "w");
  ASSERT_TRUE(good);
  std::fputs("kept\n", good.get());
  EXPECT_EQ(close_written(good), 0);
  EXPECT_FALSE(good);
  std::remove(path.c_str());

  // A full device takes the buffered text without complaint; only the flush at the close
  // fails, and its reason is kept.
  FilePtr full = open_file("/dev/full", "w");
  ASSERT_TRUE(full);
  std::fputs("lost\n", full.get());
  errno = 0;
  EXPECT_EQ(close_written(full), -1);
  EXPECT_EQ(errno, ENOSPC);

  FilePtr none;
  EXPECT_EQ(close_written(none), 0);
}

TEST(FilePtr, AFileThatCannotBeOpenedIsEmptyWithItsReason) {
  errno = 0;
  const FilePtr missing = open_file("/no/such/folder/file", "r");
  EXPECT_FALSE(missing);
  EXPECT_EQ(errno, ENOENT);
}

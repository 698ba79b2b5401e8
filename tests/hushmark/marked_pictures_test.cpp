// The pictures a session keeps: their folder and names, and the file that
// appears whole or not at all, even when the writing process is killed.
#include "hushmark/marked_pictures.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "io/scratch_files.hpp"

using hushmark::StagedFile;

namespace {

// The folder takes only the log's base name without ".log": the leading "exp/" is dropped, while a
// "-2" at the end stays, so the two logs get different folders.
TEST(MarkedPictures, FolderAndNames) {
  EXPECT_EQ(hushmark::session_pictures_folder("_output/output_20260105_08_00_00.log"),
            "_marked/output_20260105_08_00_00");
  EXPECT_EQ(hushmark::session_pictures_folder("exp/_output/output_20260105_08_00_00-2.log"),
            "_marked/output_20260105_08_00_00-2");
  // A name that ends in .bmp, in either case, is kept as it is; any other gets .bmp appended. A
  // bare ".bmp" counts as having no extension and so becomes ".bmp.bmp".
  struct Case {
    const char *image, *name;
  } cases[] = {
      {"rose.bmp", "marked_sb.2.1_rose.bmp"},      {"ROSE.BMP", "marked_sb.2.1_ROSE.BMP"},
      {"photo.png", "marked_sb.2.1_photo.png.bmp"}, {"photo.bmp.png", "marked_sb.2.1_photo.bmp.png.bmp"},
      {"bmp", "marked_sb.2.1_bmp.bmp"},             {".bmp", "marked_sb.2.1_.bmp.bmp"},
  };
  for (const Case &c : cases) EXPECT_EQ(hushmark::marked_picture_name(2, 1, c.image), c.name);
  // The temporary stays in the target's own folder; the leading dot and the .part keep its name
  // apart from the target's.
  EXPECT_EQ(StagedFile::temporary_path("_marked/s/marked_sb.2.1_rose.bmp"), "_marked/s/.marked_sb.2.1_rose.bmp.part");
  EXPECT_EQ(StagedFile::temporary_path("a.bmp"), ".a.bmp.part");
}

std::string text_at(const std::string &path) {
  const scratch::Bytes b = scratch::read_bytes(path);
  return std::string(b.begin(), b.end());
}

// The text is captured by value because the writer outlives the argument, which may be a
// temporary. fputs returns a negative value on failure, which becomes false here.
StagedFile::Writer writing(const std::string &text) {
  return [text](std::FILE *out, std::string &) { return std::fputs(text.c_str(), out) >= 0; };
}

TEST(StagedFile, AppearsOnlyWhenPutInPlace) {
  scratch::Folder dir;
  const std::string path = dir.path("picture.bmp"), temporary = StagedFile::temporary_path(path);
  scratch::write_text(path, "the previous session's");
  {
    // The constructor itself runs the writer, so the temporary is complete and readable before
    // put_in_place is called.
    StagedFile f(path, writing("new picture"));
    ASSERT_TRUE(f.written()) << f.problem();
    EXPECT_EQ(text_at(path), "the previous session's");
    EXPECT_EQ(text_at(temporary), "new picture");
    ASSERT_TRUE(f.put_in_place()) << f.problem();
  }
  EXPECT_EQ(text_at(path), "new picture");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  // Not put in place (the program went on without it): nothing is left.
  { StagedFile f(dir.path("other.bmp"), writing("x")); }
  EXPECT_FALSE(std::filesystem::exists(dir.path("other.bmp")));
  EXPECT_FALSE(std::filesystem::exists(StagedFile::temporary_path(dir.path("other.bmp"))));
}

TEST(StagedFile, WhatCannotBeWrittenSaysWhyAndLeavesNothing) {
  scratch::Folder dir;
  scratch::write_text(dir.path("file"), "a file where a folder should be");
  // "file" is a regular file, so no path can pass through it and the open fails with the system's
  // own message.
  StagedFile nowhere(dir.path("file/picture.bmp"), writing("x"));
  EXPECT_FALSE(nowhere.written());
  EXPECT_EQ(nowhere.problem(), "Not a directory");
  EXPECT_FALSE(nowhere.put_in_place());

  const std::string path = dir.path("half.bmp");
  {
    // Part of the text is already out when the writer fails, so there is a real temporary to clean
    // up, and the writer's own reason must reach problem().
    StagedFile half(path, [](std::FILE *out, std::string &problem) {
      std::fputs("BM and then", out);
      problem = "the encoder gave up";
      return false;
    });
    EXPECT_EQ(half.problem(), "the encoder gave up");
    EXPECT_FALSE(half.put_in_place());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(StagedFile::temporary_path(path)));
}

// A process killed in the middle of writing (here by itself, after half a
// picture) leaves the name as it was: the earlier picture whole, never a
// truncated one.
TEST(StagedFile, AKillDuringTheWriteLeavesTheNameAlone) {
  scratch::Folder dir;
  const std::string path = dir.path("picture.bmp");
  scratch::write_text(path, "a whole earlier picture");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StagedFile f(path, [](std::FILE *out, std::string &) {
      std::fputs("the first half of a pic", out);
      // Without the flush the text would die in the stdio buffer with the process, and the
      // temporary would be empty at the last check.
      std::fflush(out);
      ::raise(SIGKILL);
      return true;
    });
    // Reached only if the signal did not end the child; the exit is then a normal one and
    // WIFSIGNALED fails in the parent.
    f.put_in_place();
    ::_exit(0);
  }
  int raw = 0;
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL);
  EXPECT_EQ(text_at(path), "a whole earlier picture");
  // SIGKILL lets no destructor run, so the half-written temporary stays behind.
  EXPECT_EQ(text_at(StagedFile::temporary_path(path)), "the first half of a pic");
}

}  // namespace

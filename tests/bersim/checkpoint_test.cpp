// bersim's checkpoint: what is saved is read back, and a file that was
// changed, cut short or filled with counts no run can reach is refused with
// a reason, never taken as results. The lock keeps a second run off it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bersim/checkpoint.hpp"

namespace {

using namespace bersim;

// FNV-1a 64 written here from its definition, to sign edited files the way
// a run would (checked against a published value below).
std::string signed_text(const std::string &body) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : body) h = (h ^ c) * 0x100000001b3ull;
  char line[32];
  std::snprintf(line, sizeof line, "fnv1a64 %016" PRIx64 "\n", h);
  return body + line;
}

// Frames of 100 bits, a point stops at 50 bit errors or 100000 bits.
constexpr std::uint64_t kFrameBits = 100;
const Stop_rule kRule{100000, 50, 0};

// Point 0 finished by its errors (frames with 10, 10, 10, 10, 10 and 2
// errors among 40), point 1 under way (errors 1 and 2 in 7 frames), point 2
// not started.
const char *const kBody =
    "bersim checkpoint 2\n"
    "arguments A\n"
    "point 0 4000 52 40 6 504 1\n"
    "point 1 700 3 7 2 5 0\n"
    "point 2 0 0 0 0 0 0\n"
    "end\n";

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct CheckpointFile : ::testing::Test {
  std::string path = "bersim_checkpoint_test." + std::to_string(getpid());
  ~CheckpointFile() override {
    chmod(path.c_str(), 0644);
    std::remove(path.c_str());
  }
  void write(const std::string &text) { std::ofstream(path, std::ios::binary) << text; }
  std::string read() {
    std::ostringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
  }
  // Why the file is refused ("" when it is taken).
  std::string refusal(const std::string &arguments = "A", const std::string &former = "") {
    std::vector<Point_state> p(3);
    std::string why;
    const Loaded l = load_checkpoint(path, arguments, kFrameBits, kRule, p, why, former);
    return l == Loaded::refused ? why : "";
  }
};

TEST_F(CheckpointFile, RoundTripsItsCountsUnderItsChecksum) {
  // The hash of the test itself: FNV-1a 64 of "a" is af63dc4c8601ec8c.
  EXPECT_EQ(signed_text("a"), "afnv1a64 af63dc4c8601ec8c\n");

  std::vector<Point_state> saved(3);
  saved[0] = {{4000, 52, 40, 6, 504}, true};
  saved[1] = {{700, 3, 7, 2, 5}, false};
  ASSERT_EQ(save_checkpoint(path, "A", saved), "");
  EXPECT_EQ(read(), signed_text(kBody));
  std::vector<Point_state> loaded(3);
  std::string why;
  ASSERT_EQ(load_checkpoint(path, "A", kFrameBits, kRule, loaded, why), Loaded::resumed) << why;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(loaded[i].counts, saved[i].counts);
    EXPECT_EQ(loaded[i].done, saved[i].done);
  }
  // Squares beyond 2^53 and counts near 2^64 come back as they were.
  Stop_rule big{UINT64_MAX, UINT64_MAX, 0};
  saved.assign(1, {{18000000000000000000ull, 9000000000000000000ull, 180000000000000000ull, 180000000000000000ull, 4.5e20},
                   false});
  ASSERT_EQ(save_checkpoint(path, "B", saved), "");
  loaded.resize(1);
  ASSERT_EQ(load_checkpoint(path, "B", kFrameBits, big, loaded, why), Loaded::resumed) << why;
  EXPECT_EQ(loaded[0].counts, saved[0].counts);

  std::remove(path.c_str());
  EXPECT_EQ(load_checkpoint(path, "A", kFrameBits, kRule, loaded, why), Loaded::none);
}

TEST_F(CheckpointFile, RefusesEveryKindOfDamage) {
  const std::string good = signed_text(kBody);
  write(good);
  ASSERT_EQ(refusal(), "");
  EXPECT_EQ(refusal("B"), "belongs to other arguments (A)");
  // The line an earlier bersim wrote for the same counts is taken too.
  EXPECT_EQ(refusal("A --decoder viterbi", "A"), "");
  EXPECT_EQ(refusal("A --decoder viterbi", "C"), "belongs to other arguments (A)");

  const struct {
    std::string text, why;
  } damaged[] = {
      // Changed under the checksum: a digit of an error count, a done flag.
      {replaced(good, "52 40", "53 40"), "is damaged: its checksum does not match its content"},
      {replaced(good, "5 0\n", "5 1\n"), "is damaged: its checksum does not match its content"},
      {replaced(good, "arguments A", "arguments B"), "is damaged: its checksum does not match its content"},
      {good + "point 3 0 0 0 0 0 0\n", "is damaged: it does not end with its checksum line (cut short?)"},
      // Signed anew, as a faulty writer or an edit would: the counts
      // themselves must be ones a run can reach.
      {signed_text(replaced(kBody, "point 1 700", "point 1 800")),
       "is damaged: point 1: 800 bits are not 7 frames of 100 bits"},
      {signed_text(replaced(kBody, "700 3 7 2", "700 3 7 8")), "is damaged: point 1: more frame errors than frames"},
      {signed_text(replaced(kBody, "700 3 7 2 5", "700 701 7 2 5")),
       "is damaged: point 1: more bit errors than bits"},
      {signed_text(replaced(kBody, "700 3 7 2", "700 3 7 4")),
       "is damaged: point 1: more frame errors than bit errors"},
      {signed_text(replaced(kBody, "700 3 7 2", "700 3 7 0")),
       "is damaged: point 1: bit errors without frame errors"},
      {signed_text(replaced(kBody, "700 3 7 2 5", "700 3 7 2 4")),  // 3^2 / 2 > 4
       "is damaged: point 1: bit error squares that no frames give"},
      {signed_text(replaced(kBody, "700 3 7 2 5", "700 3 7 2 2")),  // fewer than the errors
       "is damaged: point 1: bit error squares that no frames give"},
      {signed_text(replaced(kBody, "4000 52 40 6 504", "4000 52 40 6 5201")),  // beyond 100 x 52
       "is damaged: point 0: bit error squares that no frames give"},
      {signed_text(replaced(kBody, "5 0\n", "5 1\n")), "is damaged: point 1: marked finished before its stopping rule"},
      {signed_text(replaced(kBody, "504 1\n", "504 0\n")),
       "is damaged: point 0: not marked finished at its stopping rule"},
      {signed_text(replaced(kBody, "point 2 0 0 0 0 0 0", "point 2 100 0 1 0 0 0")),
       "is damaged: point 2 has counts before point 1 is finished"},
      {signed_text(replaced(kBody, "point 2 0 0 0 0 0 0\n", "")), "is damaged: 2 of its 3 points are listed"},
      {signed_text(replaced(kBody, "point 2 0 0 0 0 0 0", "point 1 700 3 7 2 5 0")),
       "is damaged: line \"point 1 700 3 7 2 5 0\""},
      {signed_text(replaced(kBody, "point 2 0 0 0 0 0 0", "point 3 0 0 0 0 0 0")),
       "is damaged: line \"point 3 0 0 0 0 0 0\""},
      {signed_text(replaced(kBody, "700 3", "700 -3")), "is damaged: line \"point 1 700 -3 7 2 5 0\""},
      {signed_text(replaced(kBody, "5 0\n", "5 2\n")), "is damaged: line \"point 1 700 3 7 2 5 2\""},
      {signed_text(replaced(kBody, " 504 ", " 504.5 ")), "is damaged: line \"point 0 4000 52 40 6 504.5 1\""},
      {signed_text(std::string(kBody) + "point 2 0 0 0 0 0 0\n"), "is damaged: a line after its end line"},
      // Not checkpoints at all, or of another format.
      {"ebn0_db,bits\n", "is not a bersim checkpoint"},
      {"bersim checkpoint 1\narguments A\npoint 0 1 1 1 1 0\nend\n",
       "was written by an older bersim (format 1: no checksum, no spread of the frames' errors); finish it with "
       "that bersim, or remove it to start anew"},
      {signed_text(replaced(kBody, "checkpoint 2", "checkpoint 3")),
       "has format 3, which this bersim does not read"},
  };
  for (const auto &d : damaged) {
    write(d.text);
    EXPECT_EQ(refusal(), d.why) << d.text;
  }

  // Cut short anywhere, it is damaged, never "belongs to other arguments"
  // (the cut may fall inside the arguments line) or taken.
  for (std::size_t size = 0; size < good.size(); ++size) {
    write(good.substr(0, size));
    EXPECT_EQ(refusal("A and more").rfind("is damaged: ", 0), 0u) << size << ": " << refusal("A and more");
  }

  // Larger than three points can be: refused without reading it all.
  write(good + std::string(checkpoint_size_limit("A", 3), '\n'));
  EXPECT_EQ(refusal().rfind("is not a bersim checkpoint: ", 0), 0u) << refusal();
}

TEST_F(CheckpointFile, IsReplacedOnlyWhereItMayBe) {
  EXPECT_EQ(check_replaceable(path), "");  // none yet: the folder is writable
  write(signed_text(kBody));
  EXPECT_EQ(check_replaceable(path), "");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(check_replaceable(path), "it is read-only");  // even for root
  EXPECT_EQ(check_replaceable("/dev/null"), "it is not a regular file");
  EXPECT_NE(check_replaceable("/nonexistent/folder/run.cp"), "");
}

TEST_F(CheckpointFile, LockKeepsASecondRunOff) {
  {
    Checkpoint_lock first;
    ASSERT_EQ(first.acquire(path), "");
    // flock locks belong to the open file: a second open in this process
    // is refused as another process would be.
    Checkpoint_lock second;
    EXPECT_EQ(second.acquire(path), "is in use by another bersim run (process " + std::to_string(getpid()) + ")");
  }
  // Released (and its file removed) with the first: the next one gets it.
  EXPECT_NE(access((path + ".lock").c_str(), F_OK), 0);
  Checkpoint_lock third;
  EXPECT_EQ(third.acquire(path), "");
}

}  // namespace

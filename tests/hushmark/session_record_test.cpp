// The session's record: names from outside written as JSON that Python's own
// reader takes back unchanged (whatever the bytes), its lines read back
// exactly, a record cut at any byte read up to its last whole line, and a
// record that cannot be written whole stopping at its first broken line.
#include "hushmark/session_record.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hushmark/text_stream.hpp"
#include "io/scratch_files.hpp"

using hushmark::JsonLine;
using hushmark::RecordReading;
using hushmark::RecordValue;

namespace {

std::string hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// Runs Python on a record file: every line must be UTF-8 and one JSON object;
// prints the UTF-8 bytes of each line's "name" in hex, one line each.
std::string python_names(const std::string &path) {
  const char *python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command = std::string(python) +
                              " -c 'import json, sys\n"
                              "for raw in open(sys.argv[1], encoding=\"utf-8\", newline=\"\\n\"):\n"
                              "    o = json.loads(raw)\n"
                              "    assert type(o) is dict and raw.endswith(\"\\n\")\n"
                              "    print(o[\"name\"].encode(\"utf-8\").hex())' " +
                              path;
  std::FILE *p = ::popen(command.c_str(), "r");
  if (!p) return "cannot run python";
  std::string out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, got);
  return ::pclose(p) == 0 ? out : out + "(python failed)";
}

RecordReading read_text(const std::string &text) {
  std::FILE *in = hushmark_test::text_stream(text);
  RecordReading r = hushmark::read_session_record(in);
  std::fclose(in);
  return r;
}

const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD

// Each name as given and as a JSON reader must read it: text as it is, and
// each byte that is no part of valid UTF-8 as U+FFFD.
const struct {
  std::string given, read;
} kNames[] = {
    {"Ann", "Ann"},
    {"", ""},
    {"Ann \"Q\" \\ {x}, [1]:", "Ann \"Q\" \\ {x}, [1]:"},
    {"\"}\n{\"event\":\"end\"}", "\"}\n{\"event\":\"end\"}"},  // would end the line and start another
    {std::string("a\tb\rc\x01\x1f\x7f") + std::string(1, '\0') + "z",
     std::string("a\tb\rc\x01\x1f\x7f") + std::string(1, '\0') + "z"},
    {"Jos\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80 \xe2\x80\xa8", "Jos\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80 \xe2\x80\xa8"},
    {"Jos\xe9", "Jos" + kReplacement},                                 // Latin-1
    {"\xc3", kReplacement},                                            // cut short at the end
    {"\xe2\x82x", kReplacement + kReplacement + "x"},                  // cut short inside
    {"\xc0\xaf", kReplacement + kReplacement},                         // overlong '/'
    {"\xed\xa0\x80", kReplacement + kReplacement + kReplacement},      // a surrogate
    {"\xf4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},  // past U+10FFFF
    {"\x80\xbf\xfe\xff", kReplacement + kReplacement + kReplacement + kReplacement},
};

TEST(SessionRecord, NamesFromOutsideReadBackByAnotherReader) {
  scratch::Folder dir;
  std::string text, expected;
  for (const auto &n : kNames) {
    text += JsonLine().text("event", "screen").text("name", n.given).line();
    expected += hex(n.read) + "\n";
  }
  // Every byte value in one name, the line feed and the quote included.
  std::string every, every_read;
  for (int b = 1; b < 256; ++b) {
    every += char(b);
    every_read += b < 0x80 ? std::string(1, char(b)) : kReplacement;
  }
  text += JsonLine().text("name", every).line();
  expected += hex(every_read) + "\n";
  scratch::write_text(dir.path("r.jsonl"), text);
  EXPECT_EQ(python_names(dir.path("r.jsonl")), expected);

  // Our own reader agrees.
  const RecordReading r = read_text(text);
  ASSERT_EQ(r.events.size(), std::size(kNames) + 1);
  EXPECT_TRUE(r.problems.empty());
  for (std::size_t k = 0; k < std::size(kNames); ++k) EXPECT_EQ(r.events[k].text("name"), kNames[k].read) << k;
  EXPECT_EQ(r.events.back().text("name"), every_read);
}

TEST(SessionRecord, ObserverNames) {
  const struct {
    std::string name, problem;
  } cases[] = {
      {"Ann", ""},
      {"Ann \"Q\" \\ {x},", ""},
      {"Jos\xc3\xa9 \xf0\x9f\x98\x80", ""},
      {std::string(hushmark::kMaxObserverBytes, 'a'), ""},
      {"", "is empty"},
      {std::string(hushmark::kMaxObserverBytes + 1, 'a'), "is longer than 200 bytes"},
      {"Jos\xe9", "is not UTF-8 text"},
      {"Ann\nBob", "holds a control character"},
      {"Ann\tBob", "holds a control character"},
      {"Ann\x7f", "holds a control character"},
      {"Ann\xc2\x85", "holds a control character"},  // U+0085, a line break to some readers
  };
  for (const auto &c : cases) EXPECT_EQ(hushmark::observer_name_problem(c.name), c.problem) << hex(c.name);
}

// The record of a short session, as the program writes it.
std::string sample_record() {
  hushmark::SessionFacts session;
  session.version = "1.0";
  session.log = "_output/output_20260105_08_00_00.log";
  session.time = "20260105_08_00_00";
  session.observer = "Ann \"Q\"";
  session.playlist = "playlist.txt";
  session.curve = 2;
  session.order = {2, 1};
  session.shuffle_seed = 4294967295u;
  session.start_low = 2e-7, session.start_high = 2e-3;
  hushmark::ScreenFacts screen;
  screen.t_ms = 1500, screen.screen = 1, screen.entry = 2, screen.name = "pics/rose.bmp";
  screen.width = 301, screen.height = 197, screen.nb_levels = 3, screen.level = 1, screen.orientation = 2;
  screen.noise_seed = 3735928559u, screen.acoef = 3.1e-6, screen.bcoef = 1.0 / 3;
  hushmark::KeyState state(hushmark::ScreenKind::image);
  state.step = 3, state.acoef = 8e-5 / 3, state.bcoef = 1e-12, state.inc = true;
  hushmark::KeyFacts key;
  key.t_ms = 2101, key.screen = 1, key.key = "return", key.effect = "accept", key.state = &state;
  key.picture = "_marked/output_20260105_08_00_00/marked_sb.1.2_rose.bmp", key.kept = true;
  return hushmark::session_line(session) + hushmark::screen_line(screen) + hushmark::key_line(key) +
         hushmark::end_line(2200, "finished");
}

TEST(SessionRecord, LinesReadBackExactly) {
  const RecordReading r = read_text(sample_record());
  ASSERT_EQ(r.events.size(), 4u);
  EXPECT_FALSE(r.cut);
  EXPECT_TRUE(r.problems.empty());
  const auto &session = r.events[0], &screen = r.events[1], &key = r.events[2], &end = r.events[3];
  EXPECT_EQ(session.event(), "session");
  EXPECT_EQ(session.number("format"), hushmark::kRecordFormat);
  EXPECT_EQ(session.text("observer"), "Ann \"Q\"");
  EXPECT_EQ(session.number("shuffle_seed"), 4294967295.0);
  EXPECT_EQ(session.find("start_seed")->kind, RecordValue::Kind::null);
  EXPECT_EQ(session.text("start"), "fixed");
  EXPECT_EQ(session.find("order")->list, (std::vector<double>{2, 1}));
  EXPECT_EQ(session.number("images"), 2);
  EXPECT_EQ(session.number("start_low"), 2e-7);
  EXPECT_EQ(screen.text("kind"), "picture");
  EXPECT_EQ(screen.text("name"), "pics/rose.bmp");
  EXPECT_EQ(screen.number("noise_seed"), 3735928559.0);
  EXPECT_EQ(screen.number("nb_levels"), 3);
  EXPECT_EQ(screen.number("bcoef"), 1.0 / 3);  // the shortest form is still the same double
  EXPECT_EQ(screen.number("acoef"), 3.1e-6);
  EXPECT_EQ(key.number("acoef"), 8e-5 / 3);
  EXPECT_EQ(key.number("bcoef"), 1e-12);
  EXPECT_EQ(key.find("unlocked")->flag, true);
  EXPECT_EQ(key.find("repeat")->flag, false);
  EXPECT_EQ(key.text("effect"), "accept");
  EXPECT_EQ(key.find("kept")->kind, RecordValue::Kind::boolean);
  EXPECT_EQ(end.text("how"), "finished");
  EXPECT_EQ(end.line, 4);
}

// A record cut at any byte (a power cut, a copy stopped short) reads as its
// whole lines before the cut; the rest of a cut line is left out and said to
// be cut, never reported as a problem nor read as a wrong value.
TEST(SessionRecord, ACutRecordReadsUpToItsLastWholeLine) {
  const std::string text = sample_record();
  std::vector<std::size_t> ends;  // where each line's text ends (its line feed)
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ends.push_back(at);
  const RecordReading whole = read_text(text);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    const RecordReading r = read_text(text.substr(0, cut));
    std::size_t lines = 0;
    while (lines < ends.size() && ends[lines] <= cut) ++lines;
    const bool at_boundary = cut == 0 || text[cut - 1] == '\n' || (lines > 0 && ends[lines - 1] == cut);
    ASSERT_EQ(r.events.size(), lines) << "cut at " << cut;
    EXPECT_EQ(r.cut, !at_boundary) << "cut at " << cut;
    EXPECT_TRUE(r.problems.empty()) << "cut at " << cut << ": " << r.problems[0];
    for (std::size_t k = 0; k < lines; ++k) ASSERT_EQ(r.events[k].fields.size(), whole.events[k].fields.size());
  }
}

TEST(SessionRecord, LinesThatAreNotTheRecordsAreNamed) {
  const std::string good = hushmark::end_line(1, "escape");
  const RecordReading r = read_text(good + "not json\n" + "{\"a\":{\"nested\":1}}\n" + "{\"a\":01}\n" +
                                    "{\"a\":\"\\ud800\"}\n" + std::string(100000, '{') + "\n" + "[1,2]\n" + good);
  EXPECT_EQ(r.events.size(), 2u);
  EXPECT_FALSE(r.cut);
  EXPECT_EQ(r.problems, (std::vector<std::string>{"2: not a record line", "3: not a record line",
                                                  "4: not a record line", "5: not a record line",
                                                  "6: the line is longer than any record line",
                                                  "7: not a record line"}));
  EXPECT_EQ(r.events[1].line, 8);
}

// A record that cannot be written whole (here the file size limit, as a full
// disk would) keeps no line after the first one that failed: the broken line
// is the last, and reads as a cut one.
TEST(SessionRecord, NothingIsAppendedAfterAFailedWrite) {
  scratch::Folder dir;
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  const std::string line = hushmark::end_line(12345, "finished");
  EXPECT_EXIT(
      {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        hushmark::SessionRecord record;
        if (!record.create("_output/output_1.log")) std::_Exit(2);
        int written = 0;
        while (record.append(line)) ++written;
        limit.rlim_cur = unlimited;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool refused = !record.append(line);
        std::_Exit(refused && written == int(1000 / line.size()) ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  const scratch::Bytes b = scratch::read_bytes(dir.path("_sessions/output_1.jsonl"));
  std::filesystem::current_path(here);
  const std::string text(b.begin(), b.end());
  EXPECT_EQ(text.size(), 1000u);
  const RecordReading r = read_text(text);
  EXPECT_EQ(r.events.size(), 1000 / line.size());
  EXPECT_EQ(r.cut, 1000 % line.size() != 0);
  EXPECT_TRUE(r.problems.empty());
}

TEST(SessionRecord, NamedAfterItsLogBesideTheOutputs) {
  EXPECT_EQ(hushmark::session_record_path("_output/output_20260105_08_00_00.log"),
            "_sessions/output_20260105_08_00_00.jsonl");
  EXPECT_EQ(hushmark::session_record_path("_output/output_20260105_08_00_00_02.log"),
            "_sessions/output_20260105_08_00_00_02.jsonl");
  scratch::Folder dir;
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  scratch::write_text("_sessions", "a file in the way");
  hushmark::SessionRecord record;
  EXPECT_FALSE(record.create("_output/output_1.log"));
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_FALSE(record.append("{}\n"));
  std::filesystem::current_path(here);
}

}  // namespace

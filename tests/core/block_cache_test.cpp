// The per-thread cache of released blocks: reuse within a size class, its
// bound, zu_release_cached_memory, blocks that change threads, and what the
// address sanitizer still sees.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "support/address_space.hpp"
#include "zu/mat_storage.h"
#include "zu/memory.h"
#include "zu/vec_storage.h"

namespace {

template <class P> std::uintptr_t address(P p) { return reinterpret_cast<std::uintptr_t>(p); }
const Vec_header_t &hdr(const void *v) { return static_cast<const Vec_header_t *>(v)[-1]; }

constexpr size_t kMiB = size_t(1) << 20;

// Every test starts from an empty cache of its own thread.
class BlockCache : public ::testing::Test {
 protected:
  void SetUp() override { zu_release_cached_memory(); }
  void TearDown() override { zu_release_cached_memory(); }
};

// A released block comes back to the next request of its size class, for
// any element type and shape that needs nearly the same bytes, with a
// header of its own, an aligned element area, and every element writable.
TEST_F(BlockCache, ARequestOfTheSameClassGetsTheReleasedBlock) {
  struct Case {
    size_t first_size;
    idx_t first_n;
    size_t second_size;
    idx_t second_n, second_max;
  };
  const Case cases[] = {
      {8, 5000, 8, 5000, 5000},                // the same vector again (40 KiB class)
      {8, 5000, 4, 9000, 10000},               // ints of nearly the same bytes
      {16, 40000, 8, 70000, 80000},            // 640 KiB of complex, then doubles
      {8, 3 << 20, 1, 20 << 20, 24 << 20},     // a huge-page block (26 MiB class)
      {8, 6 << 20, 8, 6 << 20, 6 << 20},       // beyond ZU_CACHED_BLOCK_MAX (50 MiB)
  };
  for (const Case &c : cases) {
    Vec a = __Vec_new_alloc(c.first_size, c.first_n, c.first_n);
    ASSERT_NE(a, nullptr);
    void *block = hdr(a).ptr;
    Vec_delete(a);
    EXPECT_GT(zu_cached_memory(), 0u);
    Vec b = __Vec_new_alloc(c.second_size, c.second_n, c.second_max);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(hdr(b).ptr, block) << c.first_n;
    EXPECT_EQ(address(b) % 16, 0u);
    EXPECT_EQ(hdr(b).length, c.second_n);
    EXPECT_EQ(hdr(b).length_max, c.second_max);
    EXPECT_EQ(hdr(b).element_size, c.second_size);
    unsigned char *bytes = static_cast<unsigned char *>(b);
    const size_t n = c.second_size * size_t(c.second_max);
    bytes[0] = 1;
    bytes[n - 1] = 2;  // the last byte of the capacity (the sanitizer checks it)
    Vec_delete(b);
  }
}

// Blocks of another class are not handed out for a request they cannot
// hold, and small blocks are left to malloc.
TEST_F(BlockCache, OtherClassesAndSmallBlocksAreNotReused) {
  vec a = vec_new(8000);  // 64 KiB class
  void *block = hdr(a).ptr;
  vec_delete(a);
  vec b = vec_new(12000);  // 96 KiB class
  EXPECT_NE(hdr(b).ptr, block);
  vec_delete(b);

  zu_release_cached_memory();
  vec small = vec_new(100);
  vec_delete(small);
  EXPECT_EQ(zu_cached_memory(), 0u);
}

// Whatever a library function made, the caller may still give the block
// back with free(): the cache only ever hands out whole blocks of the C
// allocator.
TEST_F(BlockCache, ReusedBlocksStayValidForFree) {
  for (idx_t n : {100, 5000, 300000, 3 << 20, 6 << 20}) {
    vec a = vec_new(n);
    vec_delete(a);
    vec b = vec_new(n);  // from the cache where the size is cached
    std::free(hdr(b).ptr);
  }
}

// After many releases of many sizes, the blocks up to ZU_CACHED_BLOCK_MAX
// take at most ZU_CACHED_MEMORY_MAX bytes and ZU_CACHED_BLOCKS_MAX blocks,
// and zu_release_cached_memory gives them all back.
TEST_F(BlockCache, KeptBlocksStayWithinTheBoundAndReleaseEmptiesIt) {
  std::vector<vec> live;
  size_t released = 0;
  for (idx_t n = 4096; size_t(n) * 8 < ZU_CACHED_BLOCK_MAX; n = n * 5 / 4) {
    for (int k = 0; k < 3; k++) live.push_back(vec_new(n));
    released += 3 * size_t(n) * 8;
  }
  ASSERT_GT(live.size(), size_t(ZU_CACHED_BLOCKS_MAX));
  ASSERT_GT(released, ZU_CACHED_MEMORY_MAX);
  for (vec v : live) {
    vec_delete(v);
    ASSERT_LE(zu_cached_memory(), ZU_CACHED_MEMORY_MAX);
  }
  EXPECT_GT(zu_cached_memory(), ZU_CACHED_MEMORY_MAX / 2);  // the newest are kept
  zu_release_cached_memory();
  EXPECT_EQ(zu_cached_memory(), 0u);

  // Too many small ones: the count bounds them.
  vec_delete(vec_new(5000));
  const size_t one = zu_cached_memory();
  live.clear();
  for (int k = 0; k < 3 * ZU_CACHED_BLOCKS_MAX; k++) live.push_back(vec_new(5000));
  for (vec v : live) vec_delete(v);
  EXPECT_EQ(zu_cached_memory(), one * ZU_CACHED_BLOCKS_MAX);
}

// Larger blocks are kept only for a request of the same size: one of
// another size, or many requests without a large one, send them back, so
// they never add up beyond what was live at once.
TEST_F(BlockCache, LargeBlocksAreKeptOnlyForTheSameSize) {
  const idx_t n = idx_t(6 * kMiB);  // 48 MiB of doubles
  vec a = vec_new(n), b = vec_new(n);
  vec_delete(a);
  vec_delete(b);
  const size_t two = zu_cached_memory();
  EXPECT_GE(two, 2 * 48 * kMiB);

  vec c = vec_new(n + idx_t(kMiB));  // another size: the kept pair goes back
  EXPECT_EQ(zu_cached_memory(), 0u);
  vec_delete(c);
  EXPECT_GE(zu_cached_memory(), 56 * kMiB);
  EXPECT_LT(zu_cached_memory(), two);

  for (int k = 0; k < 2000; k++) vec_delete(vec_new(10));
  EXPECT_EQ(zu_cached_memory(), 0u);
}

// A block made in one thread and released in another joins the releasing
// thread's cache, serves it, and goes back when that thread ends (the
// sanitizer run reports it otherwise as a leak).
TEST_F(BlockCache, BlocksMayChangeThreads) {
  vec made_here = vec_new(100000);
  void *block = hdr(made_here).ptr;
  size_t other_cache = 0;
  bool reused = false;
  std::thread other([&] {
    vec_delete(made_here);
    other_cache = zu_cached_memory();
    vec again = vec_new(100000);
    reused = hdr(again).ptr == block;
    vec_delete(again);  // kept until this thread ends
    mat m = mat_new(300, 300);  // rows from the other thread, released here
    made_here = reinterpret_cast<vec>(m);
  });
  other.join();
  EXPECT_GE(other_cache, size_t(100000) * 8);
  EXPECT_TRUE(reused);
  EXPECT_EQ(zu_cached_memory(), 0u);
  mat m = reinterpret_cast<mat>(made_here);
  m[299][299] = 1;
  mat_delete(m);
  EXPECT_GT(zu_cached_memory(), size_t(300) * 300 * 8);
}

// A thread that runs what it is handed, one task at a time, each to its
// end before run() returns: the same thread for every task.
class Worker {
 public:
  Worker() : thread_([this] { serve(); }) {}
  ~Worker() {
    run(nullptr);
    thread_.join();
  }
  void run(std::function<void()> task) {
    std::unique_lock<std::mutex> hold(lock_);
    task_ = std::move(task);
    posted_ = true;
    changed_.notify_all();
    changed_.wait(hold, [this] { return !posted_; });
  }

 private:
  void serve() {
    for (;;) {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [this] { return posted_; });
      const bool stop = !task_;
      if (task_) task_();
      posted_ = false;
      changed_.notify_all();
      if (stop) return;
    }
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool posted_ = false;
  std::thread thread_;
};

// One large vector alive at a time, made in this thread and released in
// another that makes nothing: each released block stayed in the releasing
// thread's cache for requests it never made, up to 8 of them (1.5 GB for
// vectors of 190 MB) while one was ever live. Large blocks are kept for the
// process: the next vector takes the released block back, and what is kept
// and live together stays within the live peak, one block.
TEST_F(BlockCache, LargeBlocksReleasedInAnotherThreadStayWithinTheLivePeak) {
  const idx_t n = idx_t(5 * kMiB);  // 40 MiB of doubles, past ZU_CACHED_BLOCK_MAX
  const size_t bytes = size_t(n) * sizeof(double);
  Worker releaser;
  void *first = nullptr;
  for (int round = 0; round < 4; ++round) {
    vec v = vec_new(n);
    ASSERT_NE(v, nullptr);
    if (round == 0) first = hdr(v).ptr;
    EXPECT_EQ(hdr(v).ptr, first) << round;
    EXPECT_EQ(zu_cached_memory(), 0u) << round;  // the one block is live
    size_t kept = 0;
    releaser.run([&] {
      vec_delete(v);
      kept = zu_cached_memory();
    });
    EXPECT_GE(kept, bytes) << round;
    EXPECT_LT(kept, 2 * bytes) << round;
    EXPECT_EQ(zu_cached_memory(), kept) << round;  // the same blocks, seen from here
  }
  // A request of another size sends the kept block back first.
  vec other = vec_new(n + idx_t(kMiB));
  EXPECT_EQ(zu_cached_memory(), 0u);
  releaser.run([&] { vec_delete(other); });
}

// The rows of a matrix share one block that the cache keeps: a matrix of
// the same shape made again gets the same rows.
TEST_F(BlockCache, MatricesMadeInALoopReuseTheirRows) {
  for (idx_t side : {64, 200, 700}) {
    mat a = mat_new(side, side);
    double *first = a[0];
    mat_delete(a);
    mat b = mat_new(side, side);
    EXPECT_EQ(b[0], first) << side;
    b[side - 1][side - 1] = 1;
    mat_delete(b);
  }
}

// What the cache holds may be just what a request lacks: a refused request
// is tried again after the cache has gone back.
void request_beyond_the_cap_with_a_full_cache() {
  vec a = vec_new(idx_t(3 * kMiB)), b = vec_new(idx_t(3 * kMiB));  // 24 MiB blocks
  vec_delete(a);
  vec_delete(b);
  if (zu_cached_memory() < 48 * kMiB) std::_Exit(3);
  zu_test::cap_address_space(zu_test::address_space_in_use() + 40 * kMiB);
  vec c = vec_new(idx_t(10 * kMiB));  // 80 MiB: fits only without the cache
  std::_Exit(c && zu_cached_memory() == 0 ? 0 : 2);
}

TEST(BlockCacheDeathTest, ARefusedRequestIsRetriedWithoutTheCache) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves the address space a cap would take away";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(request_beyond_the_cap_with_a_full_cache(), ::testing::ExitedWithCode(0), "");
#endif
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build keeps the cache but poisons what it holds and the
// slack of each block past the request: using a released vector, or
// writing past a vector's capacity into its block, is still reported.
TEST(BlockCacheDeathTest, TheSanitizerSeesReleasedVectorsAndTheSlack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        vec v = vec_new(5000);
        vec_delete(v);
        v[10] = 1;
      },
      "AddressSanitizer");
  EXPECT_DEATH(
      {
        vec v = vec_new(5000);  // in a 40 KiB block
        v[5010] = 1;
      },
      "AddressSanitizer");
  EXPECT_DEATH(
      {
        vec v = vec_new(5000);
        vec_delete(v);
        vec_delete(v);
      },
      "AddressSanitizer");
}
#endif

}  // namespace

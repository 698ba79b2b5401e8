// Random matrices: one draw per element in row order, over the width of row 0.
#include <gtest/gtest.h>

#include "zu/mat_storage.h"
#include "zu/random.h"

namespace {

struct Filler {
  const char *name;
  mat (*make)(idx_t, idx_t);
  void (*fill)(mat);
  double (*draw)(void);
};
const Filler fillers[] = {{"rand", mat_new_rand, mat_rand, zu_rand},
                          {"randn", mat_new_randn, mat_randn, zu_randn}};

TEST(RandomMatrix, NewFormsDrawRowByRow) {
  for (const Filler &f : fillers) {
    SCOPED_TRACE(f.name);
    zu_seed(21);
    mat m = f.make(30, 40);  // 1200 draws: spans a regeneration
    ASSERT_EQ(mat_height(m), 30);
    ASSERT_EQ(mat_width(m), 40);
    double after = f.draw();
    zu_seed(21);
    for (idx_t i = 0; i < 30; i++)
      for (idx_t j = 0; j < 40; j++) ASSERT_EQ(m[i][j], f.draw()) << i << "," << j;
    EXPECT_EQ(after, f.draw());  // nothing drawn beyond the elements
    mat_delete(m);
  }
}

TEST(RandomMatrix, InPlaceFormsFillTheWidthOfRowZero) {
  for (const Filler &f : fillers) {
    SCOPED_TRACE(f.name);
    mat m = mat_new(3, 4);
    mat_set(m, -7.0);
    // A longer second row: only its first 4 elements are filled.
    m[1] = _vec_set_length(m[1], 6);
    m[1][4] = m[1][5] = -7.0;
    zu_seed(22);
    f.fill(m);
    zu_seed(22);
    for (idx_t i = 0; i < 3; i++)
      for (idx_t j = 0; j < 4; j++) EXPECT_EQ(m[i][j], f.draw()) << i << "," << j;
    EXPECT_EQ(m[1][4], -7.0);
    EXPECT_EQ(m[1][5], -7.0);
    mat_delete(m);
  }
}

TEST(RandomMatrix, EmptyMatricesDrawNothing) {
  for (const Filler &f : fillers) {
    SCOPED_TRACE(f.name);
    zu_seed(23);
    mat a = f.make(0, 5);
    mat b = f.make(4, 0);
    unsigned next = mt19937_rand_int32();
    zu_seed(23);
    EXPECT_EQ(next, mt19937_rand_int32());
    EXPECT_EQ(mat_height(a), 0);
    EXPECT_EQ(mat_width(b), 0);
    mat_delete(a), mat_delete(b);
  }
}

}  // namespace

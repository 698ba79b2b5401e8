// Object model: the instanciation chain, the destructor chain, the calls
// through the one-dimensional wrappers and the guarded conversion, shown with
// two small classes defined here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zu/transform.h"
#include "zu/transform2D.h"

namespace {

// ---- a 1D class that reverses its input and appends a 0 ----
// Its output is one element longer than its input, so every slot has an
// effect the tests can see. It owns a work vector and replaces the
// destructor, keeping the inherited one.
#define test_reverser_t_magic ((zu_magic_t)0x5eed1001u)
// The parent record comes first, so a pointer to the object, to its zu_transform_t and to its
// zu_object_t share one address. The slot functions below rely on this when they cast their
// argument back.
struct test_reverser_t {
  zu_transform_t super;
  zu_magic_t magic;
  void (*super_destructor)(zu_object_t *);
  // The length last passed to set_size, 0 until then. The two transforms never read it.
  idx_t size;
  vec work;       // acquired by set_size, released by size 0 and the destructor
  int *released;  // the test's counter of destructor runs
};

// Returns a new vector that the caller must delete and leaves the input as it was. {1, 2, 3}
// becomes {3, 2, 1, 0}, and an empty input gives {0}.
Vec reverser_transform(zu_transform_t *, Vec input) {
  vec in = static_cast<vec>(input);
  idx_t n = vec_length(in);
  vec out = vec_new(n + 1);
  for (idx_t i = 0; i < n; i++) out[i] = in[n - 1 - i];
  out[n] = 0;
  return out;
}
// Undoes reverser_transform by skipping the last element and reversing the rest: for {3, 2, 1, 0},
// n is 3 and out[0] is in[2], which is 1. The input must hold at least one element, as n is its
// length minus one.
Vec reverser_itransform(zu_transform_t *, Vec flat) {
  vec in = static_cast<vec>(flat);
  idx_t n = vec_length(in) - 1;
  vec out = vec_new(n);
  for (idx_t i = 0; i < n; i++) out[i] = in[n - 1 - i];
  return out;
}
void reverser_get_output_size(zu_transform_t *, idx_t *input_size) { *input_size += 1; }
// Drops the old work vector before taking a new one, so repeated calls do not leak. A length of 0
// leaves work null, which is how a caller releases it without destroying the object.
void reverser_set_size(zu_transform_t *t, idx_t length) {
  auto *self = reinterpret_cast<test_reverser_t *>(t);
  if (self->work) vec_delete(self->work);
  self->work = length > 0 ? vec_new(length) : nullptr;
  self->size = length;
}
void reverser_get_size(zu_transform_t *t, idx_t *length) {
  *length = reinterpret_cast<test_reverser_t *>(t)->size;
}
// The inherited destructor must come last: it frees the memory that self points to, so work and
// the counter have to be dealt with first. The counter is written unconditionally, so it must be
// non-null and outlive the object.
void reverser_destructor(zu_object_t *o) {
  auto *self = reinterpret_cast<test_reverser_t *>(o);
  if (self->work) vec_delete(self->work);
  ++*self->released;
  self->super_destructor(o);  // ends in free() of the storage
}

// Builds the object in storage supplied by the caller and returns the same pointer. Each level
// first runs its parent's step, then overwrites what it specialises.
test_reverser_t *test_reverser_t_instanciate(test_reverser_t *zu_this, int reserved, int *released) {
  (void)reserved;
  // Has to run before the assignments below, since it writes the type and destructor that they
  // save or replace.
  zu_transform_t_instanciate(&zu_this->super);
  zu_this->magic = test_reverser_t_magic;
  zu_this->super.super.type = test_reverser_t_magic;
  // Save before replacing: in the opposite order super_destructor would point to
  // reverser_destructor itself and destruction would recurse without end.
  zu_this->super_destructor = zu_this->super.super.destructor;
  zu_this->super.super.destructor = reverser_destructor;
  zu_this->super.transform = reverser_transform;
  zu_this->super.itransform = reverser_itransform;
  zu_this->super.get_output_size = reverser_get_output_size;
  zu_this->super.set_size = reverser_set_size;
  zu_this->super.get_size = reverser_get_size;
  zu_this->size = 0;
  // Storage from malloc holds arbitrary bytes, and both set_size and the destructor test this
  // pointer before deleting it.
  zu_this->work = nullptr;
  zu_this->released = released;
  return zu_this;
}

// ---- a 2D class that transposes and keeps the inherited destructor ----
#define test_transposer_t_magic ((zu_magic_t)0x5eed2002u)
// Owns no memory beyond its own storage, so the inherited destructor is enough and there is no
// saved pointer to chain to.
struct test_transposer_t {
  zu_transform2D_t super;
  zu_magic_t magic;
  idx_t width, height;
};

// Serves as both transform and itransform, because transposing twice restores the matrix. It
// ignores the object, so the size set beforehand has no influence.
Mat transposer_transform(zu_transform2D_t *, Mat image) {
  return reinterpret_cast<Mat>(mat_new_transpose(reinterpret_cast<mat>(image)));
}
void transposer_get_output_size(zu_transform2D_t *, idx_t *width, idx_t *height) {
  idx_t w = *width;
  *width = *height;
  *height = w;
}
void transposer_set_size(zu_transform2D_t *t, idx_t width, idx_t height) {
  auto *self = reinterpret_cast<test_transposer_t *>(t);
  self->width = width;
  self->height = height;
}
void transposer_get_size(zu_transform2D_t *t, idx_t *width, idx_t *height) {
  auto *self = reinterpret_cast<test_transposer_t *>(t);
  *width = self->width;
  *height = self->height;
}

test_transposer_t *test_transposer_t_instanciate(test_transposer_t *zu_this, int reserved) {
  (void)reserved;
  zu_transform2D_t_instanciate(&zu_this->super);
  zu_this->magic = test_transposer_t_magic;
  zu_this->super.super.type = test_transposer_t_magic;
  zu_this->super.transform = transposer_transform;
  zu_this->super.itransform = transposer_transform;
  zu_this->super.get_output_size = transposer_get_output_size;
  zu_this->super.set_size = transposer_set_size;
  zu_this->super.get_size = transposer_get_size;
  zu_this->width = zu_this->height = 0;
  return zu_this;
}

// The storage comes from malloc because the destructor chain ends in free(). The caller owns the
// object and gives it up by calling its destructor slot.
test_reverser_t *new_reverser(int *released) {
  return test_reverser_t_instanciate(
      static_cast<test_reverser_t *>(std::malloc(sizeof(test_reverser_t))), 0, released);
}
test_transposer_t *new_transposer() {
  return test_transposer_t_instanciate(
      static_cast<test_transposer_t *>(std::malloc(sizeof(test_transposer_t))), 0);
}

// Rebuilds the complete message a failed guarded cast prints, for an exact comparison. Formatting
// with %p avoids hard-coding how the platform spells an address or a null pointer.
std::string fatal_text(const char *file, int line, const void *object, const char *type) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "*** fatal error ***:%s:%d: object %p is not of type %s\n", file,
                line, object, type);
  return buf;
}

TEST(ObjectModel, MagicNumbersOfTheRecords) {
  EXPECT_EQ(zu_object_t_magic, 0x81e73650u);
  EXPECT_EQ(zu_transform_t_magic, 0xaa709ce4u);
  EXPECT_EQ(zu_transform2D_t_magic, 0x46e2af32u);
  // The interface magic sits right after the common record in both.
  EXPECT_EQ(offsetof(zu_transform_t, magic), sizeof(zu_object_t));
  // With the magic at the same offset in both interfaces, reading one word tells a 1D object from
  // a 2D one.
  EXPECT_EQ(offsetof(zu_transform2D_t, magic), sizeof(zu_object_t));
  EXPECT_EQ(offsetof(zu_object_t, magic), sizeof(zu_magic_t));
}

TEST(ObjectModel, InstanciationChainWritesEveryLevel) {
  zu_object_t *o = zu_object_t_instanciate(static_cast<zu_object_t *>(std::malloc(sizeof(zu_object_t))));
  EXPECT_EQ(o->type, zu_object_t_magic);
  EXPECT_EQ(o->magic, zu_object_t_magic);
  EXPECT_EQ(o->destructor, zu_object_t_destructor);
  o->destructor(o);  // plain free of the storage (ASan checks it)

  int released = 0;
  test_reverser_t *r = new_reverser(&released);
  EXPECT_EQ(r->super.super.type, test_reverser_t_magic);  // most derived class
  EXPECT_EQ(r->super.super.magic, zu_object_t_magic);
  EXPECT_EQ(r->super.magic, zu_transform_t_magic);
  EXPECT_EQ(r->magic, test_reverser_t_magic);
  EXPECT_EQ(r->super_destructor, zu_object_t_destructor);
  // Called through the slot, so the replaced destructor runs; work is still null here, leaving
  // only the count and the free.
  r->super.super.destructor(&r->super.super);
  EXPECT_EQ(released, 1);

  test_transposer_t *t = new_transposer();
  EXPECT_EQ(t->super.super.type, test_transposer_t_magic);
  EXPECT_EQ(t->super.super.magic, zu_object_t_magic);
  EXPECT_EQ(t->super.magic, zu_transform2D_t_magic);
  EXPECT_EQ(t->super.super.destructor, zu_object_t_destructor);  // inherited
  t->super.super.destructor(&t->super.super);
}

// These records live on the stack, so their destructor slot must not be called: it would pass a
// stack address to free().
TEST(ObjectModel, InterfaceStepsAloneSetTheirOwnType) {
  zu_transform_t t1;
  zu_transform_t_instanciate(&t1);
  EXPECT_EQ(t1.super.type, zu_transform_t_magic);
  EXPECT_EQ(t1.super.magic, zu_object_t_magic);
  EXPECT_EQ(t1.magic, zu_transform_t_magic);
  zu_transform2D_t t2;
  zu_transform2D_t_instanciate(&t2);
  EXPECT_EQ(t2.super.type, zu_transform2D_t_magic);
  EXPECT_EQ(t2.magic, zu_transform2D_t_magic);
}

TEST(ObjectModel, WrappersCallTheSlotsOfTheObject) {
  int released = 0;
  test_reverser_t *r = new_reverser(&released);
  zu_transform_t *t = zu_guarded_cast(zu_transform_t, r);
  EXPECT_EQ(static_cast<void *>(t), static_cast<void *>(r));

  // Starts at -1 so that the 0 expected below can only have been written by the slot.
  idx_t size = -1;
  __zu_transform_get_size(t, &size);
  EXPECT_EQ(size, 0);  // nothing prepared yet
  __zu_transform_set_size(t, 3);
  __zu_transform_get_size(t, &size);
  EXPECT_EQ(size, 3);
  EXPECT_NE(r->work, nullptr);
  __zu_transform_set_size(t, 5);  // releases the previous work vector (ASan)
  EXPECT_EQ(vec_length(r->work), 5);

  // The argument is both input and output: the length 7 goes in and is replaced by 8.
  idx_t out = 7;
  __zu_transform_get_output_size(t, &out);
  EXPECT_EQ(out, 8);

  vec in = vec_new(3);
  in[0] = 1, in[1] = 2, in[2] = 3;
  // Three elements are transformed while the object is prepared for five, which works because the
  // reverser ignores its size.
  vec fwd = static_cast<vec>(__zu_transform(t, in));
  ASSERT_NE(fwd, in);
  ASSERT_EQ(vec_length(fwd), 4);
  EXPECT_EQ(fwd[0], 3);
  EXPECT_EQ(fwd[2], 1);
  EXPECT_EQ(fwd[3], 0);
  EXPECT_EQ(in[0], 1);  // input unchanged
  vec back = static_cast<vec>(__zu_itransform(t, fwd));
  EXPECT_TRUE(vec_eq(back, in));
  EXPECT_EQ(vec_length(fwd), 4);  // argument unchanged
  vec_delete(in);
  vec_delete(fwd);
  vec_delete(back);

  zu_guarded_cast(zu_object_t, r)->destructor(zu_guarded_cast(zu_object_t, r));
  EXPECT_EQ(released, 1);  // own destructor ran once, then the inherited free
}

TEST(ObjectModel, TwoDimensionalObjectsAreCalledThroughTheirSlots) {
  test_transposer_t *obj = new_transposer();
  zu_transform2D_t *t = zu_guarded_cast(zu_transform2D_t, obj);
  EXPECT_EQ(zu_guarded_cast(test_transposer_t, obj), obj);
  idx_t w = 4, h = 2;
  t->get_output_size(t, &w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 4);
  t->set_size(t, 4, 2);
  // Cleared so that the values checked next must come from get_size and not from the swap above.
  w = h = 0;
  t->get_size(t, &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);

  mat m = mat_new(2, 3);
  for (idx_t i = 0; i < 2; i++)
    for (idx_t j = 0; j < 3; j++) m[i][j] = 10 * i + j;
  mat tr = reinterpret_cast<mat>(t->transform(t, reinterpret_cast<Mat>(m)));
  EXPECT_EQ(mat_height(tr), 3);
  // Row 2, column 1 of the transpose is m[1][2], that is 10 * 1 + 2 = 12.
  EXPECT_EQ(tr[2][1], 12);
  mat back = reinterpret_cast<mat>(t->itransform(t, reinterpret_cast<Mat>(tr)));
  EXPECT_TRUE(mat_eq(back, m));
  mat_delete(m);
  mat_delete(tr);
  mat_delete(back);
  t->super.destructor(&t->super);
}

using ObjectModelDeathTest = ::testing::Test;

// EXPECT_EXIT runs the cast in a child process, so only the child aborts; the parent still owns
// the object and destroys it at the end.
TEST_F(ObjectModelDeathTest, CastToTheWrongInterfaceAbortsWithFileLineAddressAndType) {
  int released = 0;
  test_reverser_t *r = new_reverser(&released);
  // The word after the common record holds the 1D magic, not the 2D one.
  int line = __LINE__ + 1;
  EXPECT_EXIT(zu_guarded_cast(zu_transform2D_t, r), ::testing::KilledBySignal(SIGABRT),
              ::testing::StrEq(fatal_text(__FILE__, line, r, "zu_transform2D_t")));
  // Must stay directly above the macro: the message carries the line of the cast, which is
  // computed here as the next one.
  int line2 = __LINE__ + 1;
  EXPECT_EXIT(zu_guarded_cast(test_transposer_t, r), ::testing::KilledBySignal(SIGABRT),
              ::testing::StrEq(fatal_text(__FILE__, line2, r, "test_transposer_t")));
  r->super.super.destructor(&r->super.super);
}

TEST_F(ObjectModelDeathTest, ForeignRecordsAndNullAreNotObjects) {
  // The type field is right and only the magic is wrong, so the abort shows that a matching type
  // does not get a record through the cast.
  zu_object_t fake = {zu_object_t_magic, 0x12345678u, nullptr};
  int line = __LINE__ + 1;
  EXPECT_EXIT(zu_guarded_cast(zu_object_t, &fake), ::testing::KilledBySignal(SIGABRT),
              ::testing::StrEq(fatal_text(__FILE__, line, &fake, "zu_object_t")));
  // A null pointer must give the same report and SIGABRT; a plain read through it would typically
  // end in SIGSEGV and fail the test.
  zu_object_t *none = nullptr;
  int line2 = __LINE__ + 1;
  EXPECT_EXIT(zu_guarded_cast(zu_object_t, none), ::testing::KilledBySignal(SIGABRT),
              ::testing::StrEq(fatal_text(__FILE__, line2, nullptr, "zu_object_t")));
}

}  // namespace

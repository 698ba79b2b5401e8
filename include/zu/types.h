/*
 * zu/types.h — the scalar types, index constants, callback types and the
 * common object record shared by every part of libzu.
 *
 * All public headers of libzu are valid C11 and C++20.
 */
#ifndef ZU_TYPES_H
#define ZU_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Signed 32-bit index and length type of every vector and matrix. */
typedef int32_t idx_t;

/* Unsigned 8-bit element type of bvec and bmat. */
typedef uint8_t byte;

/* Unsigned 32-bit word of the random generator. */
typedef uint32_t zu_uint32_t;

/* `end` stands for the last valid index wherever an operation accepts it;
 * NULL_INDEX is what searches return when they find nothing. */
enum { end = INT32_MIN, NULL_INDEX = INT32_MIN + 1 };

/* Callback convention of the apply-function operations: the library hands
 * `args` through to the callback unchanged and never reads it. */
typedef void *zu_args_t;
typedef double (*zu_function_t)(double x, zu_args_t args);
typedef int (*zu_ifunction_t)(int x, zu_args_t args);

/* ------------------------------------------------------------------------
 * Object model.
 *
 * Every object starts with a zu_object_t; a class record begins with its
 * parent record as member `super`, followed by its own `magic` number.
 * `type` holds the magic of the most derived class; `destructor` releases the
 * object and everything it owns.
 * ------------------------------------------------------------------------ */
typedef uint32_t zu_magic_t;

typedef struct zu_object_s {
  zu_magic_t type;
  zu_magic_t magic;
  void (*destructor)(struct zu_object_s *object);
} zu_object_t;

/* Magic number of a class T is spelled T_magic. */
#define zu_object_t_magic ((zu_magic_t)0x81e73650u)

/* Fills the common record: type and magic set to zu_object_t_magic and the
 * destructor set to free(). Returns zu_this. */
zu_object_t *zu_object_t_instanciate(zu_object_t *zu_this);

#ifdef __cplusplus
}
#endif

#endif /* ZU_TYPES_H */

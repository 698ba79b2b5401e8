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
 * destructor set to zu_object_t_destructor. Returns zu_this.
 *
 * Creating an object of class T: obtain sizeof(T) bytes with malloc() and
 * pass them to T_instanciate with 0 (a reserved argument, never read) and the
 * construction arguments. Each instanciation runs its parent's step first,
 * then writes its own magic and the common `type`, so that `type` ends up
 * holding the most derived class. A class that replaces the destructor keeps
 * the inherited one in its member `super_destructor` and calls it last. */
zu_object_t *zu_object_t_instanciate(zu_object_t *zu_this);

/* The destructor every chain ends in: gives the object's storage back with
 * free(). (A function of the slot's own type, so that calling the slot never
 * goes through a pointer to a function of another type.) */
void zu_object_t_destructor(zu_object_t *object);

/* zu_guarded_cast(T, obj): `obj` as a T *, after checking that the `magic`
 * member of its T-level record (the one right after T's `super`; the second
 * word for zu_object_t) holds T_magic. On a mismatch it writes
 *   "*** fatal error ***:<file>:<line>: object <address> is not of type T\n"
 * to the standard error stream, with the file and line of the check, and
 * aborts. A null object is reported the same way instead of being read.
 * Usable from C and C++; the library itself never checks. */
#define zu_guarded_cast(T, obj)                                                   \
  ((T *)__zu_guarded_cast((const void *)(obj), offsetof(T, magic), T##_magic, #T, \
                          __FILE__, __LINE__))

/* The check behind zu_guarded_cast: compares the zu_magic_t at byte offset
 * magic_offset of object with magic; returns object on a match. */
void *__zu_guarded_cast(const void *object, size_t magic_offset, zu_magic_t magic,
                        const char *type_name, const char *file, int line);

#ifdef __cplusplus
}
#endif

#endif /* ZU_TYPES_H */

/*
 * zu/diagnostics.h — how libzu reports trouble.
 *
 * Every diagnostic is one line on the standard error stream in a frame that
 * starts with "##". The message is a format of zu_vfprintf (zu/print.h), so it
 * may print vectors and matrices; a line feed is always appended.
 *
 * Memory. Every allocation of the library is checked. An operation whose new
 * result (vector, matrix, object or work buffer) cannot be made, because
 * memory runs out or because its size cannot be represented (a length that
 * would pass 2^31 - 1 elements, a negative length), touches nothing, warns
 * and returns NULL ("out of memory: ...", "a vector cannot have length L and
 * capacity C", or the operation's own text); an operation that returns a
 * number computed through a work copy returns NaN (0 for the integer forms).
 * Growing a vector the caller keeps (zu/vec_storage.h) is the one exception:
 * it ends the process through zu_error.
 */
#ifndef ZU_DIAGNOSTICS_H
#define ZU_DIAGNOSTICS_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZU_NORETURN __attribute__((noreturn))
#else
#define ZU_NORETURN
#endif

/* Writes "## ZU Error : <file>:<line> ##  ", the message and a line feed, then
 * ends the process with exit status 1. The location is that of the
 * diagnostics unit itself, the same for every error. */
ZU_NORETURN void zu_error(const char *fmt, ...);

/* Writes "## ZU Warning : <file>:<line> ##  ", the message and a line feed,
 * and returns. */
void zu_warning(const char *fmt, ...);

/* Returns at once when a is non-zero; otherwise writes
 * "## ZU Assert : <filename>:<line> ##  <message>\n" and aborts. */
void __zu_assert(int a, const char *filename, int line, const char *message);

#ifdef __cplusplus
}
#endif

#endif /* ZU_DIAGNOSTICS_H */

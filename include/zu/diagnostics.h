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
 *
 * A host that embeds the library (an interpreter, a graphical program) may
 * install a handler that receives every error and warning instead: see
 * zu_set_diagnostic_handler below. Without one, everything behaves as
 * described here.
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
 * diagnostics unit itself, the same for every error; what names the failed
 * call is the message. Errors and warnings reported while the program is
 * inside a library function that names itself (the text and file readers
 * and writers, the histograms, the medians, the Markov sources) carry that
 * function's name before the message ("vec_new_string: Unable to read a
 * vector of double in string [1, 2, 3"): the function the program called,
 * not the ones the library calls inside it. The name is kept per thread, and
 * a handler (below) receives it as part of the message. */
ZU_NORETURN void zu_error(const char *fmt, ...);

/* Writes "## ZU Warning : <file>:<line> ##  ", the message and a line feed,
 * and returns. */
void zu_warning(const char *fmt, ...);

/* ---- A host's handler ----------------------------------------------------
 *
 * zu_diagnostic_handler_t receives the level, the message formatted by
 * zu_vfprintf exactly as the default would print it between the frame and
 * the appended line feed (so a message that ends in a line feed keeps it),
 * and the context given at installation.
 *
 * Warnings: the handler is called instead of printing, and zu_warning
 * returns when it returns.
 *
 * Errors: the handler is called instead of printing. The code that reported
 * the error cannot continue, so when the handler returns, the process still
 * ends with exit status 1, as without a handler. A host written in C++ leaves
 * the handler by throwing an exception instead: the library is C++ compiled
 * with unwinding, so the exception travels through its frames to the host's
 * catch, and the process goes on. Readers that fill a vector the caller
 * passes by address (zu_read_vec and its siblings, zu/parse.h) leave in it
 * what they read before the error, so the caller still releases it; a
 * result a function was building inside itself (vec_new_string, a matrix
 * reader's current row) is lost with the exception. Library state shared
 * between calls (the generator, the print defaults, the handler) is never
 * left half-changed by an error.
 *
 * Assertions (__zu_assert) are not passed to the handler: they still print
 * and abort.
 *
 * The handler is process-wide. Installing and reading it are thread-safe:
 * a diagnostic reported while another thread installs a handler goes to the
 * old or the new one, whole. The handler itself may be called from any
 * thread that uses the library, and several calls may run at once. */
enum { ZU_DIAGNOSTIC_WARNING = 1, ZU_DIAGNOSTIC_ERROR = 2 };

typedef void (*zu_diagnostic_handler_t)(int level, const char *message, void *context);

/* Installs handler with its context; a null handler restores the default
 * (printing to the standard error stream). */
void zu_set_diagnostic_handler(zu_diagnostic_handler_t handler, void *context);

/* Writes the installed handler and its context (null and null for the
 * default); either pointer may be null when that value is not wanted. A host
 * that installs a handler for a while reads the previous one first and puts
 * it back afterwards. */
void zu_get_diagnostic_handler(zu_diagnostic_handler_t *handler, void **context);

/* Returns at once when a is non-zero; otherwise writes
 * "## ZU Assert : <filename>:<line> ##  <message>\n" and aborts. */
void __zu_assert(int a, const char *filename, int line, const char *message);

#ifdef __cplusplus
}
#endif

#endif /* ZU_DIAGNOSTICS_H */

/*
 * zu/print.h — the formatted printer of libzu.
 *
 * In a format, `%` opens a scalar conversion (letters s d x c f g p z P),
 * `$` a vector conversion (i d x b f g v z P) and `#` a matrix conversion
 * (i d x b f g m z P); "%%", "$$" and "##" print the character itself.
 * Each conversion takes exactly one value: an int for d, x, c; a pointer for
 * s, p; a double for f, g; a cplx by value for %z; a handle for every vector,
 * matrix or polynomial conversion.
 */
#ifndef ZU_PRINT_H
#define ZU_PRINT_H

#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

void zu_vfprintf(FILE *output, const char *fmt, va_list ap);
void zu_fprintf(FILE *output, const char *fmt, ...);
void zu_vprintf(const char *fmt, va_list args);
void zu_printf(const char *fmt, ...);

/* Default element format of "$v" (initially "%.3lf") and default row format
 * of "#m" (initially "$9.3lf"). */
void zu_set_vec_default_fmt(const char *fmt);
void zu_set_mat_default_fmt(const char *fmt);

#ifdef __cplusplus
}
#endif

#endif /* ZU_PRINT_H */

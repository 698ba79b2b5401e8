// zu_error, zu_warning and __zu_assert: the only places where the library
// writes to standard error on its own or ends the process, and the handler
// a host may install in their place.
#include "zu/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "io/diagnostics.hpp"
#include "zu/print.h"

namespace {

struct Handler {
  zu_diagnostic_handler_t fn = nullptr;
  void *context = nullptr;
};

// The pair is read and written whole under the lock; the handler is called
// outside it, so that it may report, install another handler or throw.
std::mutex handler_lock;
Handler installed;

Handler current_handler() {
  std::lock_guard<std::mutex> hold(handler_lock);
  return installed;
}

// "<function>: " before the message when the caller entered the library
// through a function that names itself (io/diagnostics.hpp).
void print_entered(std::FILE *f) {
  if (zu::entered_function) std::fprintf(f, "%s: ", zu::entered_function);
}

// The message as the default would print it, for a handler.
std::string format_message(const char *fmt, va_list ap) {
  char *text = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&text, &size);
  if (!f) return fmt;  // no memory for the text: the format itself says most
  print_entered(f);
  zu_vfprintf(f, fmt, ap);
  std::fclose(f);
  std::string message(text, size);
  std::free(text);
  return message;
}

}  // namespace

extern "C" {

void zu_set_diagnostic_handler(zu_diagnostic_handler_t handler, void *context) {
  std::lock_guard<std::mutex> hold(handler_lock);
  installed = Handler{handler, handler ? context : nullptr};
}

void zu_get_diagnostic_handler(zu_diagnostic_handler_t *handler, void **context) {
  const Handler h = current_handler();
  if (handler) *handler = h.fn;
  if (context) *context = h.context;
}

void zu_error(const char *fmt, ...) {
  const Handler h = current_handler();
  va_list ap;
  va_start(ap, fmt);
  if (h.fn) {
    const std::string message = format_message(fmt, ap);
    va_end(ap);
    h.fn(ZU_DIAGNOSTIC_ERROR, message.c_str(), h.context);
    std::exit(1);
  }
  std::fprintf(stderr, "## ZU Error : %s:%d ##  ", __FILE__, __LINE__);
  print_entered(stderr);
  zu_vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::exit(1);
}

void zu_warning(const char *fmt, ...) {
  const Handler h = current_handler();
  va_list ap;
  va_start(ap, fmt);
  if (h.fn) {
    const std::string message = format_message(fmt, ap);
    va_end(ap);
    h.fn(ZU_DIAGNOSTIC_WARNING, message.c_str(), h.context);
    return;
  }
  std::fprintf(stderr, "## ZU Warning : %s:%d ##  ", __FILE__, __LINE__);
  print_entered(stderr);
  zu_vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
}

void __zu_assert(int a, const char *filename, int line, const char *message) {
  if (a) return;
  std::fprintf(stderr, "## ZU Assert : %s:%d ##  %s\n", filename, line, message);
  std::abort();
}

}  // extern "C"

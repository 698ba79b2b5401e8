// The common object record, the guarded conversion and the instanciation
// steps of the two transform interfaces.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zu/transform.h"
#include "zu/transform2D.h"
#include "zu/types.h"

namespace {

// The two transform interfaces have the same slots over different
// argument types: the object step, their magic, and no operation yet.
template <class Interface>
Interface *instanciate_interface(Interface *zu_this, zu_magic_t magic) {
  zu_object_t_instanciate(&zu_this->super);
  zu_this->magic = magic;
  zu_this->super.type = magic;
  zu_this->transform = nullptr;
  zu_this->itransform = nullptr;
  zu_this->get_output_size = nullptr;
  zu_this->set_size = nullptr;
  zu_this->get_size = nullptr;
  return zu_this;
}

}  // namespace

extern "C" {

void zu_object_t_destructor(zu_object_t *object) { std::free(object); }

zu_object_t *zu_object_t_instanciate(zu_object_t *zu_this) {
  zu_this->type = zu_object_t_magic;
  zu_this->magic = zu_object_t_magic;
  zu_this->destructor = zu_object_t_destructor;
  return zu_this;
}

void *__zu_guarded_cast(const void *object, size_t magic_offset, zu_magic_t magic,
                        const char *type_name, const char *file, int line) {
  if (object) {
    // memcpy: the word is read as what it is declared to be, wherever the
    // class record happens to put it.
    zu_magic_t found;
    std::memcpy(&found, static_cast<const unsigned char *>(object) + magic_offset, sizeof found);
    if (found == magic) return const_cast<void *>(object);
  }
  std::fprintf(stderr, "*** fatal error ***:%s:%d: object %p is not of type %s\n", file, line,
               object, type_name);
  std::fflush(stderr);
  std::abort();
}

zu_transform_t *zu_transform_t_instanciate(zu_transform_t *zu_this) {
  return instanciate_interface(zu_this, zu_transform_t_magic);
}

zu_transform2D_t *zu_transform2D_t_instanciate(zu_transform2D_t *zu_this) {
  return instanciate_interface(zu_this, zu_transform2D_t_magic);
}

// ---- calls through the one-dimensional interface ----
Vec __zu_transform(zu_transform_t *transform, Vec v) { return transform->transform(transform, v); }
Vec __zu_itransform(zu_transform_t *transform, Vec v) { return transform->itransform(transform, v); }
void __zu_transform_get_output_size(zu_transform_t *transform, idx_t *input_size) {
  transform->get_output_size(transform, input_size);
}
void __zu_transform_set_size(zu_transform_t *transform, idx_t length) {
  transform->set_size(transform, length);
}
void __zu_transform_get_size(zu_transform_t *transform, idx_t *length) {
  transform->get_size(transform, length);
}

}  // extern "C"

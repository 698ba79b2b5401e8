/*
 * wavedemo — how the library is used: reads "test.wav" and "test.pgm" from
 * the working directory, runs the one-dimensional lifting wavelet over the
 * sound and the separable and native two-dimensional wavelets over the
 * image, and writes the coefficients (rescaled to be heard or seen) and the
 * reconstructions:
 *   wavelet.wav            channel 0 replaced by its 4-level 5/3 coefficients / 32
 *   out.wav                channel 0 rebuilt by the inverse transform
 *   wavelet_separable.pgm  one-level separable 9/7 coefficients + 128
 *   separable.pgm          the image rebuilt by the separable inverse
 *   wavelet.pgm            5-level 9/7 coefficients + 128
 *   out.pgm                the image rebuilt by the 2D inverse
 *
 * Every object is used through the guarded conversion, which aborts with a
 * message naming this file if an object is not of the expected class.
 *
 * It takes no arguments besides --help and --version (which print and exit
 * with status 0); any other argument is refused with the usage and status 2.
 *
 * Inputs the transforms cannot take stop the program with a message on the
 * standard error stream and the exit status 1, after releasing what it made:
 * a missing "test.wav" or "test.pgm", an invalid header in either, a sound
 * of fewer than 9 samples (4 levels need 2 samples at the coarsest) and an
 * image smaller than 49 x 49 pixels (5 levels need 4 at the coarsest).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zu/zu.h"

static const char *const sound_file = "test.wav";
static const char *const image_file = "test.pgm";

enum { SOUND_LEVELS = 4, IMAGE_LEVELS = 5, SEPARABLE_LEVELS = 1 };
/* The coarsest level of the 1D transform needs 2 samples, of the 2D one 4
 * rows and 4 columns: ceil(n / 2^(levels - 1)) >= 2 or 4. */
enum { MIN_SOUND = 2 * 8 - 7, MIN_IMAGE = 4 * 16 - 15 };

/* Coefficients shown as pixels: shifted to mid-grey and clamped to the
 * pixel range; a not-a-number value passes through. */
static double rescale_image_element(double x, zu_args_t args) {
  (void)args;
  x += 128;
  if (x < 0) x = 0;
  if (x > 255) x = 255;
  return x;
}

/* Coefficients made audible: divided by 32. */
static double rescale_sound_element(double x, zu_args_t args) {
  (void)args;
  return x * 0.03125;
}

zu_function_t rescale_image = rescale_image_element;
zu_function_t rescale_sound = rescale_sound_element;

static const char usage[] =
    "usage: wavedemo [--help | --version]\n"
    "\n"
    "Wavelet round trips over a sound and a picture, in the working folder.\n"
    "Reads test.wav (PCM WAV) and test.pgm (binary 8-bit PGM), and writes next to them:\n"
    "  wavelet.wav            channel 0 as its 4-level 5/3 wavelet coefficients / 32\n"
    "  out.wav                the sound rebuilt by the inverse transform\n"
    "  wavelet_separable.pgm  separable one-level 9/7 coefficients + 128\n"
    "  separable.pgm          the picture rebuilt by the separable inverse\n"
    "  wavelet.pgm            5-level 9/7 wavelet pyramid + 128\n"
    "  out.pgm                the picture rebuilt by the 2D inverse\n"
    "\n"
    "The project's data/ folder holds a sample of each input; `make demo` in the\n"
    "project copies them to out/demo/ and runs wavedemo there.\n";

/* Said after an input file could not be opened: what the program needs and
 * where samples are, since a newcomer runs it from the wrong folder first. */
static void explain_inputs(void) {
  fprintf(stderr,
          "wavedemo reads %s and %s in the working folder; the project's data/ folder holds a sample of "
          "each (`make demo` runs wavedemo on them in out/demo/)\n",
          sound_file, image_file);
}

/* Reads the image; on failure says why and returns NULL. */
static mat read_image(void) {
  mat m = mat_pgm_read(image_file);
  if (!m) {
    fprintf(stderr, "unable to open file %s\n", image_file);
    explain_inputs();
    return NULL;
  }
  if (mat_height(m) == 0) {
    fprintf(stderr, "invalid image file %s\n", image_file);
  } else if (mat_height(m) < MIN_IMAGE || mat_width(m) < MIN_IMAGE) {
    fprintf(stderr, "image file %s is %dx%d: at least %dx%d pixels are needed for %d levels\n",
            image_file, mat_width(m), mat_height(m), MIN_IMAGE, MIN_IMAGE, IMAGE_LEVELS);
  } else {
    return m;
  }
  mat_delete(m);
  return NULL;
}

int main(int argc, char *argv[]) {
  int channels, srate, depth, length;

  if (argc > 1) {
    if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
      fputs(usage, stdout);
      return 0;
    }
    if (strcmp(argv[1], "--version") == 0) {
      printf("wavedemo (libzu) %s\n", ZU_VERSION);
      return 0;
    }
    fprintf(stderr, "wavedemo: unexpected argument %s\n%s", argv[1], usage);
    return 2;
  }

  /* The sound's header. */
  if (!wav_info(sound_file, &channels, &srate, &depth, &length)) {
    fprintf(stderr, "unable to open file %s\n", sound_file);
    explain_inputs();
    return 1;
  }
  if (channels == 0) {
    fprintf(stderr, "invalid sound file %s\n", sound_file);
    return 1;
  }
  printf("file name = %s\nchannels = %d\nsampling rate = %d\ndepth = %d\nlength = %d samples/channel\n",
         sound_file, channels, srate, depth, length);
  if (length < MIN_SOUND) {
    fprintf(stderr, "sound file %s holds %d samples: at least %d are needed for %d levels\n",
            sound_file, length, MIN_SOUND, SOUND_LEVELS);
    return 1;
  }

  /* One-dimensional 5/3 wavelet over channel 0. */
  mat sound = mat_wav_read(sound_file);
  if (!sound || mat_height(sound) == 0 || mat_width(sound) < MIN_SOUND) {
    /* The file changed between the two readings. */
    fprintf(stderr, "invalid sound file %s\n", sound_file);
    if (sound) mat_delete(sound);
    return 1;
  }
  vec coefficients = zu_dwt(sound[0], zu_wavelet_lifting_53, SOUND_LEVELS);
  vec_delete(sound[0]);
  vec audible = vec_new_apply_function(coefficients, rescale_sound, NULL);
  sound[0] = audible;
  mat_wav_write("wavelet.wav", sound, srate, depth);
  vec_delete(audible);
  sound[0] = zu_idwt(coefficients, zu_wavelet_lifting_53, SOUND_LEVELS);
  vec_delete(coefficients);
  mat_wav_write("out.wav", sound, srate, depth);
  mat_delete(sound);

  /* The image. */
  mat image = read_image();
  if (!image) return 1;
  printf("PGM %dx%d\n", mat_height(image), mat_width(image));

  /* A separable transform over a one-level 9/7 wavelet. */
  zu_wavelet_t *wavelet = zu_wavelet_t_instanciate((zu_wavelet_t *)malloc(sizeof(zu_wavelet_t)), 0,
                                                   zu_wavelet_lifting_97, SEPARABLE_LEVELS);
  zu_transform_t *transform = zu_guarded_cast(zu_transform_t, wavelet);
  zu_separable2D_t *separable = zu_separable2D_t_instanciate(
      (zu_separable2D_t *)malloc(sizeof(zu_separable2D_t)), 0, transform);
  zu_transform2D_t *transform2D = zu_guarded_cast(zu_transform2D_t, separable);

  /* Forward, and the coefficients as a picture. */
  mat flat = (mat)transform2D->transform(transform2D, (Mat)image);
  mat_delete(image);
  mat visible = mat_new_apply_function(flat, rescale_image, NULL);
  mat_pgm_write("wavelet_separable.pgm", visible);
  mat_delete(visible);

  /* Inverse. */
  transform2D = zu_guarded_cast(zu_transform2D_t, separable);
  mat rebuilt = (mat)transform2D->itransform(transform2D, (Mat)flat);
  mat_delete(flat);

  /* The separable object does not own the wavelet: both are deleted. */
  zu_object_t *object = zu_guarded_cast(zu_object_t, separable);
  object->destructor(object);
  object = zu_guarded_cast(zu_object_t, wavelet);
  object->destructor(object);

  /* The picture rebuilt by the separable inverse. */
  mat_pgm_write("separable.pgm", rebuilt);
  mat_delete(rebuilt);

  /* The image's header. */
  char pnm_kind = 0;
  int width = 0, height = 0, max_val = 0;
  char comments[1000];
  pnm_info(image_file, &pnm_kind, &width, &height, &max_val, comments, sizeof comments);
  printf("file name = %s\npnm type = %c\n%dx%d -> maxval=%d\ncomments=%s\n", image_file, pnm_kind,
         width, height, max_val, comments);

  /* The image again, and its matrix dimensions. */
  image = read_image();
  if (!image) return 1;
  printf("height(m) = %d\tmaxheight(m) = %d\nwidth(m) = %d\tmaxwidth(m) = %d\n", mat_height(image),
         mat_height_max(image), mat_width(image), mat_width_max(image));

  /* The two-dimensional 9/7 wavelet over 5 levels: the pyramid as a picture. */
  zu_wavelet2D_t *wavelet2D = zu_wavelet2D_t_instanciate(
      (zu_wavelet2D_t *)malloc(sizeof(zu_wavelet2D_t)), 0, zu_wavelet_lifting_97, IMAGE_LEVELS);
  zu_guarded_cast(zu_wavelet2D_t, wavelet2D);
  transform2D = zu_guarded_cast(zu_transform2D_t, wavelet2D);
  flat = (mat)transform2D->transform(transform2D, (Mat)image);
  mat_delete(image);
  visible = mat_new_apply_function(flat, rescale_image, NULL);
  mat_pgm_write("wavelet.pgm", visible);
  mat_delete(visible);

  /* Inverse of the pyramid. */
  zu_guarded_cast(zu_wavelet2D_t, wavelet2D);
  transform2D = zu_guarded_cast(zu_transform2D_t, wavelet2D);
  rebuilt = (mat)transform2D->itransform(transform2D, (Mat)flat);
  mat_delete(flat);

  /* Delete the 2D wavelet through its destructor slot. */
  object = zu_guarded_cast(zu_object_t, wavelet2D);
  object->destructor(object);

  /* The picture rebuilt by the 2D inverse. */
  mat_pgm_write("out.pgm", rebuilt);
  mat_delete(rebuilt);
  return 0;
}

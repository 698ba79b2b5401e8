// Soft-in soft-out decoding of convolutional codes: the argument checks, the
// plan of the code's trellis and the work space of a call, handed to the
// kernel the machine and the trellis allow (siso_kernels.hpp says what the
// kernels compute), and the extrinsic LLRs from the posterior ones.
#include "zu/siso.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "coding/siso.hpp"
#include "zu/diagnostics.h"
#include "zu/vec_storage.h"

namespace {

// A null vector counts as free of NaN, which lets the optional a-priori LLRs be passed unchecked.
bool has_nan(vec v) {
  if (!v) return false;
  const idx_t n = vec_length(v);
  for (idx_t i = 0; i < n; i++)
    if (std::isnan(v[i])) return true;
  return false;
}

}  // namespace

extern "C" {

// Releases the vectors, not the struct itself, and then nulls its fields so that none points at a
// deleted vector.
void zu_siso_llrs_delete(zu_siso_llrs_t *llrs) {
  if (!llrs) return;
  vec_delete(llrs->posterior);
  vec_delete(llrs->extrinsic);
  vec_delete(llrs->coded_posterior);
  vec_delete(llrs->coded_extrinsic);
  *llrs = zu_siso_llrs_t{nullptr, nullptr, nullptr, nullptr};
}

// Returns 0 on success and -1 after a warning. Results are built in a local r and copied to *out
// only at the end, so a failure past the first check leaves all four fields of *out null.
int zu_siso_decode(zu_convolutional_code_t *code, vec channel, vec apriori, zu_siso_algorithm_t algorithm,
                   zu_siso_ending_t ending, int outputs, zu_siso_llrs_t *out) {
  const char *me = "zu_siso_decode";
  if (!out) {
    zu_warning("%s: no place for the outputs", me);
    return -1;
  }
  *out = zu_siso_llrs_t{nullptr, nullptr, nullptr, nullptr};
  if (!code || !channel) {
    zu_warning("%s: the code and the channel LLRs must be given", me);
    return -1;
  }
  const int k = code->k, n = code->n;
  if (n < 1) {
    zu_warning("%s: a code without coded bits has no steps to decode", me);
    return -1;
  }
  const idx_t length = vec_length(channel);
  if (length % n != 0) {
    zu_warning("%s: %d channel LLRs are not whole steps of %d coded bits", me, int(length), n);
    return -1;
  }
  const idx_t T = length / n;
  // A-priori LLRs are optional, k per step; when absent they count as zero in the extrinsic
  // subtraction below.
  if (apriori && std::int64_t(vec_length(apriori)) != std::int64_t(T) * k) {
    zu_warning("%s: %d a-priori LLRs for %d steps of %d information bits", me, int(vec_length(apriori)), int(T), k);
    return -1;
  }
  if (algorithm != ZU_SISO_LOG_MAP && algorithm != ZU_SISO_MAX_LOG_MAP) {
    zu_warning("%s: %d is not an algorithm (ZU_SISO_LOG_MAP or ZU_SISO_MAX_LOG_MAP)", me, int(algorithm));
    return -1;
  }
  if (ending != ZU_SISO_OPEN && ending != ZU_SISO_TERMINATED) {
    zu_warning("%s: %d is not an ending (ZU_SISO_OPEN or ZU_SISO_TERMINATED)", me, int(ending));
    return -1;
  }
  // At least one of the two flags must be set, and no other bit may be.
  if (!(outputs & (ZU_SISO_INFORMATION | ZU_SISO_CODED)) || (outputs & ~(ZU_SISO_INFORMATION | ZU_SISO_CODED))) {
    zu_warning("%s: outputs %d ask for neither ZU_SISO_INFORMATION nor ZU_SISO_CODED alone", me, outputs);
    return -1;
  }
  // Only T * k needs this test: T * n is the length of the channel vector, which exists already.
  if (std::int64_t(T) * k > std::numeric_limits<idx_t>::max()) {
    zu_warning("%s: %d steps of %d information bits do not fit in one vector", me, int(T), k);
    return -1;
  }
  zu_siso_llrs_t r{nullptr, nullptr, nullptr, nullptr};
  bool made = true;
  if (outputs & ZU_SISO_INFORMATION) {
    r.posterior = vec_new(T * k);
    r.extrinsic = vec_new(T * k);
    made = made && r.posterior && r.extrinsic;
  }
  if (outputs & ZU_SISO_CODED) {
    r.coded_posterior = vec_new(T * n);
    r.coded_extrinsic = vec_new(T * n);
    made = made && r.coded_posterior && r.coded_extrinsic;
  }
  if (!made) {
    // Some vectors may have been made before one failed; r holds them all, so one call releases
    // them.
    zu_siso_llrs_delete(&r);
    zu_warning("%s: out of memory for the LLRs of %d steps", me, int(T));
    return -1;
  }
  // One NaN anywhere turns the posteriors of the whole frame into NaN and bypasses the kernel; the
  // subtractions below carry it into the extrinsic LLRs.
  if (has_nan(channel) || has_nan(apriori)) {
    for (vec v : {r.posterior, r.coded_posterior})
      if (v) std::fill(v, v + vec_length(v), std::numeric_limits<double>::quiet_NaN());
  } else if (T > 0) {
    // An empty frame never gets here and succeeds with empty vectors. The plan comes first because
    // the work space is made from it.
    zu::siso::Plan plan;
    zu::siso::Work work;
    if (!zu::siso::make_plan(code, plan) || !work.make(plan, T)) {
      zu_siso_llrs_delete(&r);
      zu_warning("%s: out of memory for the metrics of %d steps of %d states", me, int(T), code->nb_states);
      return -1;
    }
    zu::siso::Frame frame;
    frame.channel = channel;
    frame.apriori = apriori;
    frame.T = T;
    frame.terminated = ending == ZU_SISO_TERMINATED;
    frame.outputs = outputs;
    // The kernel writes straight into r's vectors; a pointer is null when that output was not
    // asked for.
    frame.posterior = r.posterior;
    frame.coded_posterior = r.coded_posterior;
    frame.work = work.at;
    // The kernel is picked by the plan's S, then the algorithm selects one of its two entry
    // points, which take the same arguments.
    const zu::siso::Kernel &kernel = zu::siso::kernel(plan.S);
    (algorithm == ZU_SISO_LOG_MAP ? kernel.log_map : kernel.max_log)(plan, frame);
  }
  // Removing the input LLR leaves what the rest of the frame says about a bit: a posterior of 3.5
  // with an a-priori 1.25 gives 2.25. This has to wait until the posteriors are filled.
  if (r.posterior)
    for (idx_t i = 0; i < T * k; i++) r.extrinsic[i] = r.posterior[i] - (apriori ? apriori[i] : 0.0);
  // For coded bits the channel LLR is the input to be removed.
  if (r.coded_posterior)
    for (idx_t i = 0; i < T * n; i++) r.coded_extrinsic[i] = r.coded_posterior[i] - channel[i];
  *out = r;
  // The caller now owns the vectors in *out and can release them with zu_siso_llrs_delete.
  return 0;
}

}  // extern "C"

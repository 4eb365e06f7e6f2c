// The NEON kernels of the adjustments (adjust/*_neon.cpp), one overload per rule; in other
// builds, stubs that leave every pixel to the portable rule (frame/kernel.h).
#pragma once

#include <cstddef>

#include "adjust/brightness.h"
#include "adjust/channel_gains.h"
#include "adjust/contrast.h"
#include "adjust/exposure.h"
#include "adjust/faded_colour.h"
#include "adjust/saturation.h"
#include "adjust/temperature.h"
#include "frame/kernel.h"

namespace pfx::neon {

PFX_NEON_KERNEL(size_t kernel(const Run&, const Brightness&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Contrast&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Saturation&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Temperature&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Exposure&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Fade&))
PFX_NEON_KERNEL(size_t kernel(const Run&, const Gains&))

}  // namespace pfx::neon

namespace pfx {

// The frames' kernel argument for a rule with a kernel above; the rule must outlive the call.
template <class Rule>
auto kernel_for(const Rule& rule) {
  return [&rule](const Run& run) { return neon::kernel(run, rule); };
}

}  // namespace pfx

#include "bench/SkinBench.h"

namespace nudge::bench {

void BenchSkin(const Options& /*options*/) {
    PutText("skin_status", "n/a (popup not built)");
}

} // namespace nudge::bench

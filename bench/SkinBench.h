// The popup's own figures: its skin built in process (parse, build, first layout, first paint) and a full
// per-pixel-alpha repaint, each against the baseline's decode and present of one picture.
#pragma once

#include "bench/BenchCommon.h"

namespace nudge::bench {

void BenchSkin(const Options& options);

} // namespace nudge::bench

/*
 * Wraps the console reporter so the usual table still prints, while it also keeps every run it
 * sees, keyed by benchmark name. ReportRuns must see all runs before Finalize, which looks up both
 * sides of each Comparison and prints one ratio per line. A comparison whose runs or counters are
 * absent is left out of the ratio table.
 */
#include "ratio_reporter.h"

#include <cstdio>

namespace pictavo::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // With repetitions the median stands for the benchmark; it is reported after the runs.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
    std::string name = run.run_name.str();
    const std::string suffix = "/real_time";
    // UseRealTime adds "/real_time" to each name, so "png/pictavo/1920x1080/real_time" is stored
    // as "png/pictavo/1920x1080", the name the comparisons use.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      name.resize(name.size() - suffix.size());
    // A later run of the same name replaces the earlier one, so with repetitions the median
    // reported after the runs is the one kept.
    runs_.insert_or_assign(name, run);
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\n%-52s %10s\n", "comparison", "ratio");
  for (const Comparison& c : comparisons_) {
    auto ours = runs_.find(c.ours), base = runs_.find(c.baseline);
    if (ours == runs_.end() || base == runs_.end()) continue;  // filtered out of this run
    double ratio = 0;
    if (c.measure == "speed") {
      // Above 1 means ours is faster: a baseline of 30 ms against ours at 20 ms gives 1.5.
      ratio = base->second.GetAdjustedRealTime() / ours->second.GetAdjustedRealTime();
    } else {
      auto o = ours->second.counters.find(c.measure), b = base->second.counters.find(c.measure);
      if (o == ours->second.counters.end() || b == base->second.counters.end()) continue;
      // For "file_bytes", below 1 means our file is smaller: 800 000 bytes against 1 000 000 gives
      // 0.8.
      ratio = o->second.value / b->second.value;
    }
    std::printf("%-52s %10.3f\n", c.label.c_str(), ratio);
  }
  std::fflush(stdout);
}

}  // namespace pictavo::bench

#pragma once
// Prints the usual table, then each comparison's ratio computed from the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace pictavo::bench {

struct Comparison {
  std::string label;
  std::string ours;
  std::string baseline;
  // "speed": baseline time / our time; otherwise the ratio of that counter, ours / baseline.
  std::string measure;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Comparison> comparisons) : comparisons_(std::move(comparisons)) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::vector<Comparison> comparisons_;
  std::map<std::string, Run> runs_;
};

}  // namespace pictavo::bench

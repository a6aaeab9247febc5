#pragma once
// The requests a window carries out on its thread, one type each, for the backend to visit.
#include <string>
#include <variant>

#include "base/geometry.h"

namespace pictavo::shell::common {

struct Minimize {};
struct Restore {};
struct Show {};
struct Hide {};
struct Focus {};
struct SetTopmost {
  bool on = false;
};
struct SetTaskbarHidden {
  bool hidden = false;
};
struct ResizePhysical {
  PhysicalSize inner;
};
struct ResizeLogical {
  LogicalSize inner;
};
struct MoveTo {
  PhysicalPosition outer_top_left;
};
struct SetMinInnerSize {
  LogicalSize min_inner;
};
struct EvalPageScript {
  std::string script;
};

using WindowRequest = std::variant<Minimize, Restore, Show, Hide, Focus, SetTopmost, SetTaskbarHidden, ResizePhysical,
                                   ResizeLogical, MoveTo, SetMinInnerSize, EvalPageScript>;

// For std::visit over a set of lambdas.
template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace pictavo::shell::common

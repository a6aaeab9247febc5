/*
 * Accepts a name only if its tool-table row exists and captures.
 */
#include "capture/tool_names.h"

#include "core/tool_table.h"

namespace pictavo {

bool is_tool_name(std::string_view name) {
  const ToolRow* tool = tool_by_id(name);
  return tool != nullptr && tool->captures;
}

}  // namespace pictavo

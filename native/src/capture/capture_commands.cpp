#include "capture/capture_commands.h"

#include "capture/capture_flow.h"
#include "capture/preview.h"
#include "capture/saving.h"
#include "capture/selection.h"

namespace pictavo {

void add_capture_commands(CommandTable& table) {
  table.add<std::string>("start_tool", {"mode"}, start_tool);
  table.add("get_capture", {}, get_capture);
  table.add<RegionRect>("complete_region", {"rect"}, complete_region);
  table.add("get_preview", {}, get_preview);
  table.add<std::string, bool>("save_preview", {"format", "saveAs"}, save_preview);
  table.add("choose_save_directory", {}, choose_save_directory);
  table.add("open_save_folder", {}, open_save_folder);
}

}  // namespace pictavo

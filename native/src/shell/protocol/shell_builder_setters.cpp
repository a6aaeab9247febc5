#include "shell/shell_builder.h"

namespace pictavo::shell {

void single_instance_guard(ShellBuilder& builder, SecondInstanceHandler on_second_instance) {
  builder.single_instance = true;
  builder.on_second_instance = std::move(on_second_instance);
}

void set_setup(ShellBuilder& builder, SetupStep setup) { builder.setup = std::move(setup); }

void set_command_handler(ShellBuilder& builder, CommandHandler handler) {
  builder.command_handler = std::move(handler);
}

}  // namespace pictavo::shell

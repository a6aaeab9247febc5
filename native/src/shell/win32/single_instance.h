#pragma once
// One running copy per user session: a named mutex held by the first copy (released by the
// system when that copy dies) and a channel on which the running copy hears of later starts.
#include <string>

#include "base/result.h"
#include "shell/common/instance_guard.h"
#include "shell/common/second_start.h"

namespace pictavo::shell::win32 {

using common::SecondStart;

using common::GuardOutcome;
using common::InstanceGuard;

// The channel a later start of `identifier` looks for: one per user and session.
Result<std::wstring> instance_pipe_name(const std::string& identifier);

// Claims the single instance for `identifier`, or hands this start over to the running copy.
Result<GuardOutcome> claim_single_instance(const std::string& identifier, const SecondStart& this_start);

}  // namespace pictavo::shell::win32

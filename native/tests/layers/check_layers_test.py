"""The layer check passes a tree whose includes flow one way and names file:line and the rule
for each include that does not."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1)

GOOD = {
    "src/base/result.h": "#include <string>\n",
    "src/base/posix/unique_fd.h": "#include <unistd.h>\n#include \"base/result.h\"\n",
    "src/os/screen.h": '#include "base/result.h"\n',
    "src/os/linux/x11_screen.cpp": '#include "os/screen.h"\n#include "base/posix/unique_fd.h"\n',
    "src/sound/play.cpp": '#include "os/screen.h"\n',
    "src/core/states.h": '#include "shell/app.h"\n#include "os/screen.h"\n',
    "src/shell/app.h": '#include "base/result.h"\n',
    "src/shell/common/shell_app.h": '#include "shell/app.h"\n#include "base/result.h"\n',
    "src/shell/protocol/app_run.h": '#include "shell/common/shell_app.h"\n#include "shell/app.h"\n',
    "src/shell/gtk/app.cpp": '#include "shell/protocol/app_run.h"\n#include "shell/common/shell_app.h"\n',
    "src/shell/memory/app.h": '#include "shell/common/shell_app.h"\n',
    "src/capture/flow.cpp": '#include "core/states.h"\n#include "encode/png.h"\n',
    "src/encode/png.h": '#include "base/result.h"\n',
    "src/lib/run.cpp": '#include "capture/flow.h"\n#include "os/linux/x11_screen.h"\n#include "config/app_config.h"\n',
    "src/main.cpp": '#include "lib/run.h"\n',
    "config/app_config.h": '#include "shell/app.h"\n',
    "tests/base/result_test.cpp": '#include "base/result.h"\n',
    "tests/os/linux/screen_capture_test.cpp": '#include "os/linux/x11_screen.h"\n',
    "tests/support/fake_screen.h": '#include "os/screen.h"\n',
}

# (file, its text, what the report must say)
BAD = [
    ("src/base/image.h", '#include <vector>\n#include "core/states.h"\n',
     'src/base/image.h:2: includes "core/states.h" (core); base (layer 0) may include only base'),
    ("src/core/window.cpp", '#include "capture/flow.h"\n',
     'src/core/window.cpp:1: includes "capture/flow.h" (capture); core (layer 2) may include only'),
    ("src/os/dialogs.h", '#include "shell/app.h"\n',
     'src/os/dialogs.h:1: includes "shell/app.h" (shell); os (layer 1)'),
    ("src/shell/gtk/window.cpp", '#include "shell/app.h"\n#include "core/states.h"\n',
     'src/shell/gtk/window.cpp:2: includes "core/states.h" (core); the backend shell/gtk may include only'),
    ("src/shell/common/command_window.h", '#include "shell/protocol/shell_commands.h"\n',
     'src/shell/common/command_window.h:1: includes "shell/protocol/shell_commands.h" (shell/protocol); '
     "shell/common (inside shell, rank 1) may include only base, shell, shell/common"),
    ("src/shell/window.h", '#include "shell/common/shell_window.h"\n',
     'src/shell/window.h:1: includes "shell/common/shell_window.h" (shell/common); shell (layer 1, rank 0'),
    ("src/shell/protocol/router.cpp", '#include "shell/gtk/app.h"\n',
     'src/shell/protocol/router.cpp:1: includes "shell/gtk/app.h" (shell/gtk)'),
    ("src/shell/common/screen.cpp", '#include "os/screen.h"\n',
     'src/shell/common/screen.cpp:1: includes "os/screen.h" (os); shell/common (inside shell, rank 1)'),
    ("src/capture/saving.cpp", '#include "os/linux/x11_screen.h"\n',
     'src/capture/saving.cpp:1: includes "os/linux/x11_screen.h" (os/linux)'),
    ("src/core/file.cpp", '#include "base/posix/unique_fd.h"\n',
     'src/core/file.cpp:1: includes "base/posix/unique_fd.h" (base/posix)'),
    ("src/base/path.cpp", "#include <gtk/gtk.h>\n",
     "src/base/path.cpp:1: includes <gtk/gtk.h>; base builds on the standard library only"),
    ("src/widgets/button.h", '#include "base/result.h"\n', "widgets/button.h lies in no folder the layer table names"),
    ("tests/widgets/button_test.cpp", "", "tests/widgets mirrors no folder of src/"),
    ("tests/image_test.cpp", "", "tests/. mirrors no folder of src/"),
    ("tests/encode/result_test.cpp", "", "tests result, which lies in src/base; put it in tests/base"),
    ("tests/os/x11_screen_wine_test.cpp", "", "tests x11_screen, which lies in src/os/linux; put it in tests/os/linux"),
]


def write_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run_check(root):
    return subprocess.run([sys.executable, SCRIPT, str(root)], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_a_tree_whose_includes_flow_one_way_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            write_tree(pathlib.Path(folder), GOOD)
            result = run_check(folder)
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_each_bad_include_fails_with_its_place_and_rule(self):
        for name, text, report in BAD:
            with self.subTest(name=name), tempfile.TemporaryDirectory() as folder:
                write_tree(pathlib.Path(folder), {**GOOD, name: text})
                result = run_check(folder)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(report, result.stderr)
                self.assertEqual(result.stderr.count("\n"), 2, result.stderr)  # that one and the summary


if __name__ == "__main__":
    unittest.main()

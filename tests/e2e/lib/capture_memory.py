"""What the tests and the memory benchmark read of a program that captures again and again: a
page script that runs a fixed-region capture to its end by itself, the program's web processes,
and the shared memory it made and the X server maps."""

import subprocess

# The real pages' names for the page script, and the overlay page's wait until it holds the
# frozen pixels (its loading notice gone, its screen sized).
PAGE_SCRIPT_HEAD = """
const core = window.__PICTAVO__.core;
const page = location.pathname;
const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
"""
WAIT_FOR_OVERLAY_PIXELS = """
for (let i = 0; i < 4000; i++) {
  await frame();
  if (!document.getElementById('loading') && document.getElementById('screen').width > 0) break;
}
"""

# With the real pages: the overlay picks a region as soon as it has the frozen pixels, the
# preview reports and closes itself, the main page turns the capture sound off and reports ready.
CAPTURE_LOOP_SCRIPT = PAGE_SCRIPT_HEAD + """
if (page.endsWith('overlay.html')) {
""" + WAIT_FOR_OVERLAY_PIXELS + """
  report('overlay', true);
  await core.call_command('complete_region', {rect: {x: 10, y: 10, width: 400, height: 300}});
} else if (page.endsWith('preview.html')) {
  report('preview', true);
  await core.call_command('close_window', {label: 'preview', reopenMain: false});
} else {
  await core.call_command('set_capture_sound', {sound: 'off'});
  report('ready', true);
}
"""


def child_processes(pid, name):
    out = subprocess.run(["pgrep", "-P", str(pid), "-f", name], stdout=subprocess.PIPE, text=True).stdout
    return [int(p) for p in out.split()]


def program_segments(pid):
    """The shared-memory segments the program made that are still there: (id, KiB, attaches)."""
    mine = set()
    for line in subprocess.run(["ipcs", "-m", "-p"], stdout=subprocess.PIPE, text=True).stdout.splitlines():
        fields = line.split()
        if len(fields) >= 4 and fields[0].isdigit() and fields[2] == str(pid):
            mine.add(fields[0])
    listed = []
    for line in subprocess.run(["ipcs", "-m"], stdout=subprocess.PIPE, text=True).stdout.splitlines():
        fields = line.split()
        if len(fields) >= 6 and fields[1] in mine:
            listed.append((fields[1], int(fields[4]) // 1024, int(fields[5])))
    return listed


def server_shared_kib(server_pid):
    """KiB of SysV shared memory the X server maps."""
    mapped = 0
    with open("/proc/%d/maps" % server_pid) as f:
        for line in f:
            if "SYSV" in line:
                start, end = line.split()[0].split("-")
                mapped += (int(end, 16) - int(start, 16)) // 1024
    return mapped

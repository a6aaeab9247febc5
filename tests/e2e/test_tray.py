"""The tray icon on the session bus: a StatusNotifierItem with its dbusmenu, registered with the
tests' own watcher (lib/sni_watcher.py). The picture and the menu a host reads, the host's
clicks, the menu following the language, quitting from the menu, a watcher that comes late
or restarts, and hiding to the tray only while a host shows the icon."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from pictavo_e2e import Session, check, main, wait_until  # noqa: E402
from sni_host import Item, Watcher  # noqa: E402

PREVIEW_TITLE = "Pictavo \u2014 workspace"
MENU_IDS = ["open", None, "variable", "region", "window", "full", None, "color", "magnifier", "ruler", None, "quit"]
ENGLISH = ["Open Pictavo", None, "Region (2 clicks)\tCtrl+Shift+1", "Fixed region\tCtrl+Shift+2",
           "Window\tCtrl+Shift+3", "Fullscreen\tCtrl+Shift+4", None, "Color Picker\tCtrl+Shift+C",
           "Magnifier\tCtrl+Shift+M", "Pixel Ruler\tCtrl+Shift+R", None, "Quit"]
DUTCH = ["Pictavo openen", None, "Regio (2 klikken)\tCtrl+Shift+1", "Vaste regio\tCtrl+Shift+2",
         "Venster\tCtrl+Shift+3", "Fullscreen\tCtrl+Shift+4", None, "Kleurkiezer\tCtrl+Shift+C",
         "Vergrootglas\tCtrl+Shift+M", "Pixel Ruler\tCtrl+Shift+R", None, "Afsluiten"]


def painted(s):
    """The painter's own pixels (RGBA bytes) by picture name: "tray" and the nine menu ids."""
    folder = os.path.join(s.root, "painted")
    os.makedirs(folder, exist_ok=True)
    subprocess.run([os.environ["PICTAVO_E2E_ICONS"], folder], check=True)
    pictures = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            pictures[name[:-len(".rgba")]] = f.read()
    return pictures


def png_pixels(data):
    """(width, height, RGBA bytes) of a PNG, decoded by ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=bytes(data), stdout=subprocess.PIPE,
                          check=True).stdout.split()
    rgba = subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=bytes(data), stdout=subprocess.PIPE,
                          check=True).stdout
    return int(size[0]), int(size[1]), rgba


def registered_item(s, watcher):
    item = Item(s, *watcher.registered())
    wait_until(lambda: item.prop("Status") == "Active", 20, what="the item to be active")
    return item


def labels(item):
    return [props.get("label") if props.get("type") != "separator" else None for _, props in item.layout()[1]]


def item_and_menu():
    with Session("tray-item") as s:
        watcher = Watcher(s)
        program = s.start("--minimized")
        item = registered_item(s, watcher)
        check(item.name.startswith("org.kde.StatusNotifierItem-%d-" % program.pid), "bus name %s" % item.name)
        check(item.prop("Id") == "pictavo-tray", "Id %r" % item.prop("Id"))
        check(item.prop("Title") == "Pictavo", "Title %r" % item.prop("Title"))
        check(item.prop("ToolTip")[2] == "Pictavo", "ToolTip %r" % (item.prop("ToolTip"),))
        check(item.prop("ItemIsMenu") is False, "ItemIsMenu: the menu would open on a left click")
        check(item.prop("Category") == "ApplicationStatus", "Category %r" % item.prop("Category"))

        pictures = painted(s)
        pixmaps = item.prop("IconPixmap")
        check(len(pixmaps) == 1, "%d pixmaps" % len(pixmaps))
        width, height, argb = pixmaps[0]
        check((width, height) == (32, 32), "icon is %dx%d" % (width, height))
        argb = bytes(argb)
        rgba = b"".join(argb[i + 1:i + 4] + argb[i:i + 1] for i in range(0, len(argb), 4))
        check(rgba == pictures["tray"], "IconPixmap differs from the painted tray icon")
        # A few known pixels of the design, independent of the painter: ARGB, network order.

        def at(x, y):
            return tuple(argb[(y * 32 + x) * 4:(y * 32 + x) * 4 + 4])
        check(at(0, 0)[0] == 0 and at(31, 31)[0] == 0, "corners are not transparent")
        check(at(7, 7) == (255, 255, 58, 52), "(7,7) is %r, not red" % (at(7, 7),))
        check(at(16, 16) == (255, 241, 208, 108), "(16,16) is %r, not yellow" % (at(16, 16),))
        check(at(4, 0) == (255, 31, 33, 39), "(4,0) is %r, not the gradient" % (at(4, 0),))

        revision, entries = item.layout()
        check(len(entries) == 12, "%d entries" % len(entries))
        for position, (number, props) in enumerate(entries):
            if MENU_IDS[position] is None:
                check(props.get("type") == "separator", "entry %d is no separator: %r" % (position, props))
                continue
            check(props.get("type", "standard") == "standard", "entry %d type %r" % (position, props.get("type")))
            check(props.get("label") == ENGLISH[position], "entry %d label %r" % (position, props.get("label")))
            check(props.get("enabled") is True and props.get("visible", True) is True,
                  "entry %d not enabled" % position)
            check("shortcut" not in props, "entry %d has an accelerator" % position)
            width, height, pixels = png_pixels(props["icon-data"])
            check((width, height) == (16, 16), "entry %d picture is %dx%d" % (position, width, height))
            check(pixels == pictures[MENU_IDS[position]],
                  "entry %d picture differs from %s" % (position, MENU_IDS[position]))
            check(item.menu("GetProperty", "(is)", (number, "label"), "(v)")[0] == ENGLISH[position], "GetProperty")
        check(item.menu("AboutToShow", "(i)", (0,), "(b)") == (False,), "AboutToShow asks for an update")
        group = item.menu("GetGroupProperties", "(aias)", ([entries[0][0], 999], ["label"]), "(a(ia{sv}))")[0]
        check(group == [(entries[0][0], {"label": ENGLISH[0]})], "GetGroupProperties %r" % (group,))
        from gi.repository import GLib
        try:
            item.menu("Event", "(isvu)", (999, "clicked", GLib.Variant("i", 0), 0))
            check(False, "an unknown entry was accepted")
        except GLib.Error as error:
            check("999" in str(error), "unknown entry error: %s" % error)

        # Quit: the process ends by itself with code 0, and its name leaves the bus.
        item.click(11)
        check(program.wait(timeout=20) == 0, "exit code %r: %s" % (program.process.returncode, program.stderr()))
        wait_until(lambda: any(line.startswith("GONE ") for line in watcher.lines()), 10, what="the item to go")


def host_clicks():
    with Session("tray-clicks", wm=True) as s:
        watcher = Watcher(s)
        program = s.start("--minimized")
        item = registered_item(s, watcher)
        # Middle click, scroll and a context-menu request leave the main window hidden.
        item.method("SecondaryActivate", "(ii)", (10, 10))
        item.method("Scroll", "(is)", (3, "vertical"))
        item.method("ContextMenu", "(ii)", (10, 10))
        item.menu("AboutToShow", "(i)", (0,), "(b)")
        check(program.alive() and not s.visible_windows(), "a host call other than Activate showed a window")
        # "Fullscreen" captures straight into the preview.
        item.click(MENU_IDS.index("full"))
        s.wait_window(PREVIEW_TITLE, timeout=30)
        check(not s.visible_windows(), "the capture showed the main window")
        # A left click shows the main window.
        item.method("Activate", "(ii)", (10, 10))
        s.wait_window("Pictavo", timeout=20)
        check(program.alive(), "the program ended: " + program.stderr())


# Once the main window is visible (after the host's Activate), choose Dutch on the main page.
CHOOSE_DUTCH = """
if (location.pathname === '/' || location.pathname.endsWith('index.html')) {
  const shell = window.__PICTAVO__.shell;
  while (!(await shell.invoke('window.is_visible'))) await new Promise((r) => setTimeout(r, 100));
  const button = await (async () => {
    for (;;) {
      const found = document.querySelector('button[data-language="nl"]');
      if (found) return found;
      await new Promise((r) => setTimeout(r, 50));
    }
  })();
  button.click();
  report('dutch-chosen', true);
}
"""


def language_follows():
    with Session("tray-language", wm=True) as s:
        watcher = Watcher(s)
        program = s.start_probe(CHOOSE_DUTCH, "--minimized", env={"PICTAVO_E2E_REAL_PAGES": "1"})
        item = registered_item(s, watcher)
        check(labels(item) == ENGLISH, "first menu %r" % labels(item))
        revision = item.layout()[0]
        before = len(watcher.layout_updates())
        item.method("Activate", "(ii)", (10, 10))
        s.wait_window("Pictavo", timeout=20)
        program.wait_report("dutch-chosen")
        wait_until(lambda: s.settings()["language"] == "nl", 10, what="the language to be stored")
        wait_until(lambda: any(r > revision for r in watcher.layout_updates()[before:]), 20,
                   what="LayoutUpdated after the language change")
        check(item.layout()[0] > revision, "the revision did not grow")
        check(labels(item) == DUTCH, "menu after the change %r" % labels(item))


def late_watcher():
    with Session("tray-late-watcher") as s:
        program = s.start()
        s.wait_window()
        s.wait_settings()
        check(program.alive(), "no watcher stopped the program: " + program.stderr())
        first = Watcher(s)
        item = registered_item(s, first)
        check(labels(item) == ENGLISH, "menu %r" % labels(item))
        # The panel restarts: the item registers with the new watcher.
        first.stop()
        second = Watcher(s)
        name, _ = second.registered()
        check(name == item.name, "registered %s, not %s" % (name, item.name))
        check(program.alive(), "the program ended: " + program.stderr())


def quit_answers_the_host_first():
    # The bus thread holds back each answer for a moment: the program must not end before its
    # answer to the click has gone out.
    with Session("tray-quit-answer") as s:
        watcher = Watcher(s)
        program = s.start("--minimized", env={"LD_PRELOAD": os.environ["PICTAVO_E2E_SLOW_REPLIES"]})
        item = registered_item(s, watcher)
        from gi.repository import GLib
        try:
            item.click(MENU_IDS.index("quit"))
        except GLib.Error as error:
            check(False, "the host got no answer to its click on quit: %s" % error)
        check(program.wait(timeout=20) == 0, "exit code %r: %s" % (program.process.returncode, program.stderr()))


# --- hiding to the tray and the host ----------------------------------------------------------

def main_window_id(s):
    """The main window, mapped or not: the one titled "Pictavo" that the window manager
    manages (it has a WM_STATE once it was mapped)."""
    ids = [int(w) for w in s.x(["xdotool", "search", "--name", "^Pictavo$"]).split()]
    managed = [w for w in ids if "window state:" in s.prop(w, "WM_STATE")]
    return managed[0] if len(managed) == 1 else None


def wm_state(s, window):
    found = re.search(r"window state: (\w+)", s.prop(window, "WM_STATE"))
    return found.group(1) if found else "Withdrawn"


def on_taskbar(s, window):
    return "_NET_WM_STATE_SKIP_TASKBAR" not in s.prop(window, "_NET_WM_STATE")


def wm_close(s, window):
    """The window manager's close (WM_DELETE_WINDOW), as its title bar or Alt+F4 sends it."""
    s.xdotool("windowactivate", "--sync", window)
    s.xdotool("key", "--clearmodifiers", "alt+F4")


def check_minimised(s, window, what):
    wait_until(lambda: wm_state(s, window) == "Iconic", 20, what="the main window to be minimised " + what)
    check(not s.visible_windows(), "the main window is on screen " + what)
    check(on_taskbar(s, window), "the main window is off the taskbar " + what + ": " + s.prop(window, "_NET_WM_STATE"))


def check_in_tray(s, window, what):
    s.wait_no_window(timeout=20)
    wait_until(lambda: wm_state(s, window) == "Withdrawn", 20,
               what="the main window to be withdrawn %s (it is %s)" % (what, wm_state(s, window)))


def second_start_shows(s):
    second = s.start()
    check(second.wait(timeout=30) == 0, "second copy exit code %r" % second.process.returncode)
    return s.wait_window(timeout=30)


def watcher_gone(s):
    from gi.repository import Gio, GLib
    bus = Gio.DBusConnection.new_for_address_sync(
        s.env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                          GLib.Variant("(s)", ("org.kde.StatusNotifierWatcher",)), GLib.VariantType("(b)"),
                          Gio.DBusCallFlags.NONE, 10000, None).unpack()[0]
    return not owned


def no_host_minimises():
    # No watcher at all: a start hidden in the tray and a close both leave the window minimised
    # on the taskbar, and a second start brings it back each time.
    with Session("tray-no-host", wm=True) as s:
        program = s.start("--minimized")
        window = wait_until(lambda: main_window_id(s), 30, what="the main window to be mapped minimised")
        check_minimised(s, window, "after a start with --minimized")
        check(second_start_shows(s) == window, "another window came")
        wm_close(s, window)
        check_minimised(s, window, "after a close")
        check(second_start_shows(s) == window, "another window came")
        check(program.alive(), "the program ended: " + program.stderr())


def hiding_follows_the_host():
    # A watcher that no host has joined shows nothing: a close minimises. Once a host has joined,
    # a close hides to the tray; once the watcher is gone, it minimises again.
    with Session("tray-host", wm=True) as s:
        watcher = Watcher(s, host=False)
        program = s.start()
        item = registered_item(s, watcher)
        wait_until(lambda: watcher.answers(), 20, what="the program to ask for a host")
        window = s.wait_window()
        wm_close(s, window)
        check_minimised(s, window, "with a watcher but no host")
        second_start_shows(s)

        asked = len(watcher.answers())
        watcher.host_registers()
        wait_until(lambda: True in watcher.answers()[asked:], 20, what="the program to ask again")
        wm_close(s, window)
        check_in_tray(s, window, "with a host")
        item.method("Activate", "(ii)", (10, 10))
        s.wait_window(timeout=20)

        watcher.stop()
        wait_until(lambda: watcher_gone(s), 10, what="the watcher to leave the bus")
        wm_close(s, window)
        check_minimised(s, window, "after the watcher left")
        check(program.alive(), "the program ended: " + program.stderr())


def minimized_start_with_a_host():
    # With a host there at start, --minimized never maps the window.
    with Session("tray-host-start", wm=True) as s:
        watcher = Watcher(s)
        program = s.start("--minimized")
        registered_item(s, watcher)
        # The autostart entry is written by the step before the hide; the window manager then
        # gets a moment to map what it was asked to.
        entry = os.path.join(s.config_home, "autostart", "app.pictavo.Pictavo.desktop")
        wait_until(lambda: os.path.exists(entry), 30, what="the setup step to write the autostart entry")
        time.sleep(2.0)
        check(program.alive(), "the program ended: " + program.stderr())
        ids = [int(w) for w in s.x(["xdotool", "search", "--name", "^Pictavo$"]).split()]
        check(ids and all(wm_state(s, w) == "Withdrawn" for w in ids),
              "a window was mapped: %r" % [(w, wm_state(s, w)) for w in ids])
        check(not s.visible_windows(), "a window is on screen")


def own_bus(s, socket):
    """A session bus at a fixed path, so that a new one can take the old one's place."""
    if os.path.exists(socket):
        os.unlink(socket)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket],
                           env=s.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    s._helpers.append(bus)
    wait_until(lambda: os.path.exists(socket), 10, what="the bus socket")
    return bus


def bus_restart_keeps_the_tray():
    """The session bus goes away and comes back: the program stays, and its icon registers with
    the new bus's watcher."""
    with Session("tray-bus-restart") as s:
        socket = os.path.join(s.root, "bus")
        bus = own_bus(s, socket)
        s.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket
        watcher = Watcher(s)
        program = s.start("--minimized")
        registered_item(s, watcher)
        bus.kill()
        bus.wait()
        watcher.process.wait(timeout=10)
        own_bus(s, socket)
        again = Watcher(s)
        item = registered_item(s, again)
        check(program.alive(), "the program ended with the bus:\n" + program.stderr())
        check(labels(item) == ENGLISH, "menu on the new bus: %r" % labels(item))
        check("the session bus connection was lost; connecting again" in program.stderr(), program.stderr())


CASES = {
    "bus_restart_keeps_the_tray": bus_restart_keeps_the_tray,
    "item_and_menu": item_and_menu,
    "host_clicks": host_clicks,
    "language_follows": language_follows,
    "late_watcher": late_watcher,
    "quit_answers_the_host_first": quit_answers_the_host_first,
    "no_host_minimises": no_host_minimises,
    "hiding_follows_the_host": hiding_follows_the_host,
    "minimized_start_with_a_host": minimized_start_with_a_host,
}

if __name__ == "__main__":
    sys.exit(main(CASES))

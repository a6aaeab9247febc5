"""The tray tests' side of the StatusNotifierItem protocol: starts the watcher of sni_watcher.py
as a helper of the session, waits for its lines, and reads and drives a registered item and its
dbusmenu with plain calls."""

import os
import signal
import subprocess
import sys

from pictavo_e2e import check, wait_until

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


class Watcher:
    """The watcher helper; its lines are kept in a file of the session. With host=False no host
    has joined it until host_registers()."""

    def __init__(self, session, host=True):
        index = len([name for name in os.listdir(session.root) if name.startswith("watcher-")])
        self.log = os.path.join(session.root, "watcher-%d.txt" % index)
        with open(self.log, "wb") as out:
            self.process = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "sni_watcher.py")]
                                            + ([] if host else ["--no-host"]),
                                            env=session.env, stdout=out, stderr=subprocess.STDOUT,
                                            start_new_session=True)
        session._helpers.append(self.process)
        wait_until(lambda: "READY" in self.lines(), 20, what="the watcher to own its name")

    def lines(self):
        with open(self.log, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def registered(self, timeout=30):
        """(bus name, object path) of the first item that registered."""
        def find():
            for line in self.lines():
                if line.startswith("REGISTERED "):
                    return tuple(line.split()[1:3])
            check(self.process.poll() is None, "the watcher ended:\n" + "\n".join(self.lines()))
            return None
        return wait_until(find, timeout, what="an item to register")

    def answers(self):
        """What the watcher answered, in order, when asked whether a host is there."""
        return [line.split()[1] == "True" for line in self.lines() if line.startswith("ASKED ")]

    def host_registers(self):
        before = sum(1 for line in self.lines() if line == "HOST")
        self.process.send_signal(signal.SIGUSR1)
        wait_until(lambda: sum(1 for line in self.lines() if line == "HOST") > before, 10, what="the host to register")

    def layout_updates(self):
        return [int(line.split()[2]) for line in self.lines() if line.startswith("LAYOUT ")]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Item:
    """One registered item as a host sees it."""

    def __init__(self, session, bus_name, path):
        from gi.repository import Gio
        self.Gio = Gio
        self.bus = Gio.DBusConnection.new_for_address_sync(
            session.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.name = bus_name
        self.path = path

    def call(self, path, interface, method, signature=None, args=None, reply=None):
        from gi.repository import GLib
        parameters = GLib.Variant(signature, args) if signature else None
        result = self.bus.call_sync(self.name, path, interface, method, parameters,
                                    GLib.VariantType(reply) if reply else None, self.Gio.DBusCallFlags.NONE,
                                    10000, None)
        return result.unpack() if result is not None else None

    def prop(self, name, interface=ITEM, path=None):
        return self.call(path or self.path, "org.freedesktop.DBus.Properties", "Get", "(ss)", (interface, name),
                         "(v)")[0]

    def method(self, name, signature=None, args=None):
        return self.call(self.path, ITEM, name, signature, args)

    @property
    def menu_path(self):
        return self.prop("Menu")

    def menu(self, method, signature=None, args=None, reply=None):
        return self.call(self.menu_path, MENU, method, signature, args, reply)

    def layout(self):
        """(revision, [(id, properties)]) of the root's children."""
        revision, (root, _props, children) = self.menu("GetLayout", "(iias)", (0, -1, []), "(u(ia{sv}av))")
        check(root == 0, "layout root %r" % root)
        return revision, [(child[0], child[1]) for child in children]

    def click(self, position):
        """Sends the host's "clicked" event for the entry at this place of the menu (from 0)."""
        from gi.repository import GLib
        number = self.layout()[1][position][0]
        self.bus.call_sync(self.name, self.menu_path, MENU, "Event",
                           GLib.Variant("(isvu)", (number, "clicked", GLib.Variant("i", 0), 0)), None,
                           self.Gio.DBusCallFlags.NONE, 10000, None)

"""A small StatusNotifierWatcher and host for the tray tests: owns org.kde.StatusNotifierWatcher
on the session bus given in DBUS_SESSION_BUS_ADDRESS, accepts item registrations and writes one
line per event to standard output:

    READY
    REGISTERED <bus name> <object path>
    LAYOUT <sender> <revision>        (a dbusmenu LayoutUpdated from anyone)
    GONE <bus name>                   (a registered item's name lost its owner)
    ASKED <True|False>                (someone read IsStatusNotifierHostRegistered)
    HOST                              (a host registered, after SIGUSR1)

With --no-host it starts as a watcher that no host has joined (a panel without a tray); SIGUSR1
then lets a host register.
"""

import signal
import sys

from gi.repository import Gio, GLib

XML = """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""

items = []
host = ["--no-host" not in sys.argv[1:]]


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def main():
    bus = Gio.DBusConnection.new_for_address_sync(
        GLib.getenv("DBUS_SESSION_BUS_ADDRESS"),
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]

    def vanished(_bus, name):
        say("GONE " + name)

    def method(connection, sender, _path, _interface, name, parameters, invocation):
        if name == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            bus_name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
            items.append(bus_name + path)
            Gio.bus_watch_name_on_connection(connection, bus_name, Gio.BusNameWatcherFlags.NONE, None, vanished)
            invocation.return_value(None)
            connection.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                   "StatusNotifierItemRegistered", GLib.Variant("(s)", (bus_name + path,)))
            say("REGISTERED %s %s" % (bus_name, path))
        else:
            invocation.return_value(None)

    def get_property(_connection, _sender, _path, _interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", items)
        if name == "IsStatusNotifierHostRegistered":
            say("ASKED %s" % host[0])
            return GLib.Variant("b", host[0])
        return GLib.Variant("i", 0)

    bus.register_object("/StatusNotifierWatcher", info, method, get_property, None)

    def layout(_connection, sender, _path, _interface, _signal, parameters):
        say("LAYOUT %s %d" % (sender, parameters.unpack()[0]))

    bus.signal_subscribe(None, "com.canonical.dbusmenu", "LayoutUpdated", None, None, Gio.DBusSignalFlags.NONE, layout)

    def host_registers():
        host[0] = True
        bus.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", "StatusNotifierHostRegistered",
                        None)
        say("HOST")
        return True

    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, host_registers)

    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                                   lambda *_: say("READY"), lambda *_: (say("LOST"), loop.quit()))
    loop.run()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""A stand-in for the desktop's notification service: owns
org.freedesktop.Notifications on the session bus (python3-dbus with
python3-gi's main loop) and records every Notify call.

Usage: notification_sink.py OUTDIR. Prints "PORT 1" once the name is owned
(the fixture's ready line); runs until stdin closes. Each call becomes
OUTDIR/N.txt: app name, summary, body, then the urgency hint.
"""
import os
import sys
import threading

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

OUTDIR = sys.argv[1]


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.count = 0

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.count += 1
        urgency = int(hints.get("urgency", -1))
        path = os.path.join(OUTDIR, "%d.txt" % self.count)
        with open(path + ".part", "w") as f:
            f.write("%s\n%s\n%s\nurgency %d\n" % (app, summary, body, urgency))
        os.rename(path + ".part", path)
        return dbus.UInt32(self.count)

    @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method("org.freedesktop.Notifications", out_signature="ssss")
    def GetServerInformation(self):
        return ("stand-in", "corvane tests", "1", "1.2")


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName("org.freedesktop.Notifications", bus)
    Notifications(bus)
    loop = GLib.MainLoop()
    print("PORT 1", flush=True)

    def wait_stdin():
        sys.stdin.read()
        GLib.idle_add(loop.quit)

    threading.Thread(target=wait_stdin, daemon=True).start()
    loop.run()


main()

#!/usr/bin/python3
"""GNOME's keyboard, pointer and camera for the harness, as a process of
the session that lives as long as gnome-shell: one remote-desktop session
of mutter (org.gnome.Mutter.RemoteDesktop) held open for the whole run,
like a keyboard and a mouse that stay plugged in (a session made for each
command loses its first key: the program sees it already down), and the
name org.gnome.Screenshot held, which gnome-shell's screenshot interface
asks of its callers (it learns the owner late: once here, not at every
picture).

  gnome_seat.py SOCKET

takes one JSON command a connection on the Unix socket SOCKET and answers
"ok" (and a value) or "error ...":

  ["keys", NAME...]           X keysym names, with modifiers as "alt+F4"
  ["type", TEXT]
  ["pointer", DX, DY]         relative motion, device pixels
  ["button", N, "click"|"down"|"up"]
  ["shot", X, Y, W, H, FILE]  that part of the screen as a PNG file
"""
import ctypes
import json
import os
import socket
import sys
import time

from gi.repository import Gio, GLib

sys.dont_write_bytecode = True          # nothing written into the sources
from session import receive_line  # noqa: E402  pylint: disable=wrong-import-position

PAUSE = 0.06                 # between keys: a quick typist's pace
MODIFIERS = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "super": "Super_L"}
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}       # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
XKB = ctypes.CDLL("libxkbcommon.so.0")
XKB.xkb_keysym_from_name.restype = ctypes.c_uint32
XKB.xkb_keysym_from_name.argtypes = (ctypes.c_char_p, ctypes.c_int)
XKB.xkb_utf32_to_keysym.restype = ctypes.c_uint32
XKB.xkb_utf32_to_keysym.argtypes = (ctypes.c_uint32,)


def keysym(name):
    found = XKB.xkb_keysym_from_name(MODIFIERS.get(name, name).encode(), 0)
    if not found:
        raise ValueError(f"no keysym {name!r}")
    return found


class Seat:
    def __init__(self):
        self.bus = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        path = self.call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                         "org.gnome.Mutter.RemoteDesktop", "CreateSession", None, "(o)")[0]
        self.session = path
        self.remote("Start")
        # The devices plugged in: one Shift tap, one pointer nudge.
        self.key(keysym("shift"), True)
        self.key(keysym("shift"), False)
        self.remote("NotifyPointerMotionRelative", GLib.Variant("(dd)", (0.0, 0.0)))
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                  GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), "(u)")       # DO_NOT_QUEUE

    def call(self, name, path, interface, method, args=None, reply=None):
        result = self.bus.call_sync(name, path, interface, method, args,
                                    GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, 30000, None)
        return result.unpack() if result is not None else None

    def remote(self, method, args=None):
        return self.call("org.gnome.Mutter.RemoteDesktop", self.session, "org.gnome.Mutter.RemoteDesktop.Session",
                         method, args)

    def key(self, sym, down):
        self.remote("NotifyKeyboardKeysym", GLib.Variant("(ub)", (sym, down)))

    def keys(self, *names):
        for name in names:
            *modifiers, last = name.split("+")
            for modifier in modifiers:
                self.key(keysym(modifier), True)
                time.sleep(0.03)
            self.key(keysym(last), True)
            time.sleep(0.04)
            self.key(keysym(last), False)
            for modifier in reversed(modifiers):
                time.sleep(0.03)
                self.key(keysym(modifier), False)
            time.sleep(PAUSE)

    def type(self, text):
        for character in text:
            sym = XKB.xkb_utf32_to_keysym(ord(character))
            self.key(sym, True)
            time.sleep(0.03)
            self.key(sym, False)
            time.sleep(PAUSE)

    def pointer(self, dx, dy):
        self.remote("NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(dx), float(dy))))
        time.sleep(0.05)

    def button(self, number, how):
        code = BUTTONS[number]
        if how in ("click", "down"):
            self.remote("NotifyPointerButton", GLib.Variant("(ib)", (code, True)))
        if how == "click":
            time.sleep(0.08)
        if how in ("click", "up"):
            self.remote("NotifyPointerButton", GLib.Variant("(ib)", (code, False)))
        time.sleep(0.1)

    def shot(self, x, y, width, height, path):
        done, _ = self.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                            "ScreenshotArea", GLib.Variant("(iiiibs)", (x, y, width, height, False, path)), "(bs)")
        if not done:
            raise RuntimeError(f"gnome-shell took no picture of {width}x{height}+{x}+{y}")


def serve(seat, path):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path + ".new")
    os.chmod(path + ".new", 0o600)
    server.listen(4)
    os.rename(path + ".new", path)          # there once it answers
    while True:
        connection, _ = server.accept()
        with connection:
            try:
                command, *args = json.loads(receive_line(connection))
                getattr(seat, {"keys": "keys", "type": "type", "pointer": "pointer", "button": "button",
                               "shot": "shot"}[command])(*args)
                connection.sendall(b"ok\n")
            except Exception as error:  # pylint: disable=broad-except
                connection.sendall(f"error {error}\n".encode())


if __name__ == "__main__":
    serve(Seat(), sys.argv[1])

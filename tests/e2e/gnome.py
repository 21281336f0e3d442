"""GNOME on Wayland: a private gnome-shell, headless (its own virtual
monitor), with the program as a native Wayland client (Qt's wayland
platform), as a GNOME user's desktop runs it. Keys and clicks come from
mutter's remote-desktop interface, pictures from gnome-shell's screenshot
interface (both through gnome_seat.py, held open for the session);
windows, their places and the focus from gnome-shell itself (the small
extension gnome/windows.js), and what the program asked for from its
Wayland protocol log, as on sway.

mutter draws no frames: Qt draws the title bar of the windows it
decorates inside the window, so that a window's place and size as mutter
has them hold Qt's frame as well, and the client area lies inside it by
the frame's widths."""
import json
import os
import re
import socket
import subprocess
from dataclasses import dataclass

import input_methods
from desktop import Frame, Limitation, NotOffered, Window, lies_over, require, settle
from session import Failure, receive_line, wait_for, within
from wayland import Wayland, size_bounds, size_requests
from x11 import start_session_bus

HERE = os.path.dirname(os.path.abspath(__file__))
MONITOR = (1600, 1200)
EXTENSION = "biorhythm-harness@biorhythm.github.io"

# A system bus of its own: gnome-shell fails to start without one (it asks
# logind and others there), and none answers on it.
SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/><allow user="*"/></policy>
</busconfig>
"""

# What a first start of GNOME shows and a headless test does not want:
# the welcome tour's offer, and animations that only make each step wait.
SETTINGS = [
    ("org.gnome.shell", "welcome-dialog-last-shown-version", "'999'"),
    ("org.gnome.desktop.interface", "enable-animations", "false"),
]


@dataclass
class Decoration:
    """One of Qt's own title bars, by the plugin that draws it, as its
    sources draw it."""
    margins: tuple          # the frame's widths around the client area: left, top, right, bottom
    maximise: tuple         # where its maximise button is when it draws one: the centre, from the frame's top-right
    always_maximise: bool = False       # draws maximise on every window, whatever the window says


# bradient: QWaylandBradientDecoration::margins and its buttons' rectangles
# (22 pixels wide, 5 apart), maximise on every window. adwaita (Qt 6.8 on
# GNOME): a 38-pixel title bar and a 1-pixel border; the buttons GNOME's
# button-layout names, 24 pixels wide and 12 apart, maximise second from
# the right.
DECORATIONS = {"bradient": Decoration((3, 30, 3, 3), (-41, 15), always_maximise=True),
               "adwaita": Decoration((1, 39, 1, 1), (-60, 20))}
META_WINDOW_NORMAL = 0      # Meta.WindowType: a dialog would be 3, a modal one 4


class Gnome(Wayland):
    """sway's Wayland platform but for the desktop: the program is started
    and its protocol log read as there."""
    user = "nobody"                 # one session user for every variant (mozc refuses root)
    pointer = True
    shows_focus = True
    accessibility = True
    programs = ("gnome-shell", "gsettings", "dbus-daemon", "dbus-launch", "dbus-send", "at-spi-bus-launcher",
                "setpriv", "convert")
    python_modules = ("pyatspi", "gi")

    @classmethod
    def needs(cls, variant):
        programs, modules, files = super().needs(variant)
        if variant.input_method and variant.input_method != "ibus":
            raise ValueError(f"GNOME starts ibus, not {variant.input_method}")
        if variant.input_method:
            more_programs, more_files = input_methods.needs(variant.input_method)
            programs += more_programs
            files += more_files
        return programs, modules, files

    def __init__(self, session, variant):
        super().__init__(session, variant)
        self.bus = None

    # ---- The session ----------------------------------------------------------

    def start(self):
        session = self.session
        start_session_bus(session)
        bus_socket = session.path("run", "system_bus_socket")
        config = session.path("system-bus.conf")
        with open(config, "w", encoding="utf-8") as out:
            out.write(SYSTEM_BUS_CONFIG.format(socket=dbus_escaped(bus_socket)))
        os.chmod(config, 0o644)
        session.spawn(["dbus-daemon", "--nofork", f"--config-file={config}"], session.path("system-bus.log"))
        wait_for("the private system bus", lambda: os.path.exists(bus_socket), seconds=10)
        session.env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={dbus_escaped(bus_socket)}"
        # As GNOME's session sets it for everything it starts: Qt 6.8
        # chooses its GNOME title bar by it.
        session.env["XDG_CURRENT_DESKTOP"] = "GNOME"
        self.install_extension()
        settings = SETTINGS + [("org.gnome.shell", "enabled-extensions", f"['{EXTENSION}']")]
        if self.variant.input_method:
            # A Japanese user's GNOME: mozc among the input sources, and
            # the one in use.
            input_methods.configure(session, self.variant.input_method)
            settings += [("org.gnome.desktop.input-sources", "sources", "[('xkb', 'us'), ('ibus', 'mozc-jp')]"),
                         ("org.gnome.desktop.input-sources", "mru-sources", "[('ibus', 'mozc-jp'), ('xkb', 'us')]")]
        for schema, key, value in settings:
            session.run(["gsettings", "set", schema, key, value])
        display = "wayland-gnome"
        session.spawn(["gnome-shell", "--headless", "--wayland", "--no-x11", "--wayland-display", display,
                       "--virtual-monitor", f"{MONITOR[0]}x{MONITOR[1]}"], session.path("gnome-shell.log"))
        wait_for("gnome-shell's Wayland socket", lambda: os.path.exists(session.path("run", display)), seconds=60)
        session.env["WAYLAND_DISPLAY"] = display
        wait_for("gnome-shell started, with its harness extension",
                 lambda: not self.shell_state()["starting"], seconds=60, interval=0.2, tolerate=(Failure,))
        seat = session.path("run", "seat.sock")
        session.spawn(["/usr/bin/python3", os.path.join(HERE, "gnome_seat.py"), seat], session.path("seat.log"))
        wait_for("gnome_seat.py's socket", lambda: os.path.exists(seat), seconds=20)
        session.state["seat"] = seat
        # GNOME starts in the overview; a user leaves it with Escape.
        if self.shell_state()["overview"]:
            self.keys("Escape")
            wait_for("the overview closed", lambda: not self.shell_state()["overview"], seconds=10)
        if self.variant.input_method:
            # gnome-shell starts ibus-daemon itself, as it does for every user.
            input_methods.start(session, self.variant.input_method, by_desktop=True)

    def install_extension(self):
        """gnome/windows.js as an extension of the installed gnome-shell:
        a script before GNOME 45, a module from 45 on."""
        version = re.search(r"(\d+)", self.session.run(["gnome-shell", "--version"])).group(1)
        with open(os.path.join(HERE, "gnome", "windows.js"), encoding="utf-8") as source:
            body = source.read()
        if int(version) < 45:
            code = ("const {Gio, GLib, St} = imports.gi;\nconst Main = imports.ui.main;\n\n" + body +
                    "\nfunction init() {\n    return new HarnessService();\n}\n")
        else:
            code = ("import Gio from 'gi://Gio';\nimport GLib from 'gi://GLib';\nimport St from 'gi://St';\n"
                    "import * as Main from 'resource:///org/gnome/shell/ui/main.js';\n"
                    "import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';\n\n" + body +
                    "\nexport default class HarnessExtension extends Extension {\n"
                    "    enable() {\n        this._service = new HarnessService();\n        this._service.enable();\n    }\n\n"
                    "    disable() {\n        this._service.disable();\n        this._service = null;\n    }\n}\n")
        shell_data = os.path.join(self.session.env["HOME"], ".local", "share", "gnome-shell")
        folder = os.path.join(shell_data, "extensions", EXTENSION)
        os.makedirs(folder)
        # Without GNOME's display manager there is no screen lock, and a
        # first start says so in a banner over the top of the screen, where
        # the main window's title bar is: a returning user has seen it.
        with open(os.path.join(shell_data, "lock-warning-shown"), "w", encoding="utf-8"):
            pass
        with open(os.path.join(folder, "extension.js"), "w", encoding="utf-8") as out:
            out.write(code)
        with open(os.path.join(folder, "metadata.json"), "w", encoding="utf-8") as out:
            json.dump({"uuid": EXTENSION, "name": "biorhythm's test harness",
                       "description": "Windows and their places for the end-to-end tests",
                       "shell-version": [version]}, out)
        input_methods.own(self.session)

    def shell_state(self):
        """gnome-shell's record of the pointer, the overview and every window."""
        return json.loads(self.harness("State", None, "(s)")[0])

    def harness(self, method, args, reply):
        """A call to gnome/windows.js in gnome-shell."""
        from gi.repository import Gio, GLib  # pylint: disable=import-outside-toplevel
        if self.bus is None:
            self.bus = Gio.DBusConnection.new_for_address_sync(
                self.session.env["DBUS_SESSION_BUS_ADDRESS"],
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
        try:
            answer = self.bus.call_sync("org.gnome.Shell", "/io/github/biorhythm/Harness",
                                        "io.github.biorhythm.Harness", method, args and GLib.Variant(*args),
                                        GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 10000, None)
        except GLib.Error as error:
            raise Failure(f"gnome-shell's harness extension does not answer: {error.message}") from None
        return answer.unpack()

    # ---- The program ------------------------------------------------------------

    def launch(self, program, log, tag, env=None):
        own = input_methods.program_env(self.variant.input_method) if self.variant.input_method else {}
        return super().launch(program, log, tag, {**own, **(env or {})})

    def records(self, app):
        return [w for w in self.shell_state()["windows"] if w["pid"] == app.pid and not w["hidden"]]

    def windows(self, app):
        return [self.client_area(app, w) for w in self.records(app)]

    def record(self, window):
        return next((w for w in self.shell_state()["windows"] if w["id"] == window.id), None)

    def client_area(self, app, record):
        """The window's client area: mutter's rectangle, less Qt's frame
        where Qt draws one."""
        left, top, right, bottom = self.decoration(app, record)[1].margins
        return Window(record["id"], record["x"] + left, record["y"] + top,
                      record["width"] - left - right, record["height"] - top - bottom)

    def decoration(self, app, record):
        """The name and Decoration of Qt's title bar on the window, or
        (None, no frame): a window whose size less the frame of the
        decoration plugin the program loaded is a size the program told the
        compositor (a minimum or maximum size) has that title bar; any
        other has none."""
        told = {(int(w), int(h)) for toplevel, name, w, h in size_bounds(app.log)}
        size = (record["width"], record["height"])
        name = self.decoration_plugin(app)
        found = DECORATIONS.get(name)
        if found:
            # (Qt 6.8 tells the client area's size first, then the frame's.)
            left, top, right, bottom = found.margins
            if (size[0] - left - right, size[1] - top - bottom) in told:
                return name, found
        return None, Decoration((0, 0, 0, 0), None)

    @staticmethod
    def decoration_plugin(app):
        """The decoration plugin Qt loaded into the program (bradient,
        adwaita), read from its memory map; None before it loaded one."""
        try:
            with open(f"/proc/{app.pid}/maps", encoding="utf-8", errors="replace") as maps:
                found = re.search(r"/wayland-decoration-client/lib([a-z0-9]+)\.so", maps.read())
        except OSError:
            return None
        return found and found.group(1)

    def frame(self, app, window):
        record = self.record(window)
        name, _ = self.decoration(app, record)
        # The bounds name the client area's size (Qt 6.4) or, in the end,
        # the frame's (Qt 6.8).
        size, frame_size = (str(window.w), str(window.h)), (str(record["width"]), str(record["height"]))
        requests, told, last_max = size_requests(app.log, size)
        told_frame = size_requests(app.log, frame_size)[1]
        both = {"set_min_size", "set_max_size"}
        # What mutter offers (a double click on its own title bar, Super+Up,
        # the window menu); Qt's title bar is pressed in expect_no_maximise.
        return Frame(decorated=name is not None, fixed=both in (told, told_frame),
                     maximisable=record["can_maximize"] or last_max not in (size, frame_size),
                     detail=f"mutter: {record['width']}x{record['height']} at ({record['x']}, {record['y']}), "
                            f"can_maximize {record['can_maximize']}; Qt's title bar: {name or 'none'}; "
                            f"told {sorted(requests)}")

    def expect_no_maximise(self, app, window, frame, what):
        """Neither mutter nor Qt's title bar offers to maximise the window:
        where Qt draws the title bar, the place of its maximise button is
        pressed, and the program must not ask for the maximised state."""
        require(not frame.maximisable, f"{what} can be maximised: {frame.detail}")
        record = self.record(window)
        name, decoration = self.decoration(app, record)
        if name is None:
            return
        mark = log_length(app.log)
        dx, dy = decoration.maximise
        self.move_pointer(record["x"] + record["width"] + dx, record["y"] + dy)
        self.seat("button", 1, "click")
        # The press of the left button (BTN_LEFT, 272) in the program's
        # protocol log: it reached Qt's title bar, not something of the
        # desktop's over it.
        wait_for(f"the press on {what}'s title bar to reach the program",
                 lambda: re.search(r"wl_pointer[@#][0-9]+\.button\([0-9]+, [0-9]+, 272, 1\)", log_since(app.log, mark)),
                 seconds=5)
        # On the release a maximise button asks for the maximised state;
        # a title bar without one there takes the press for a drag, which
        # Qt hands to the compositor at once (xdg_toplevel.move). Either
        # comes within the same pass of Qt's event loop.
        answer = within(lambda: re.search(r"xdg_toplevel[@#][0-9]+\.(set_maximized|move)\(", log_since(app.log, mark)),
                        seconds=2)
        require(answer, f"a press where Qt's title bar {name} has its maximise button, on {what}, neither asked for "
                        f"the maximised state nor moved the window")
        if answer.group(1) == "move":
            return
        settle(1.0)         # time for mutter to maximise it and for the program to answer
        after = self.record(window)
        require(not after["maximized"] and (after["width"], after["height"]) == (record["width"], record["height"]),
                f"{what} can be maximised: a press of Qt's maximise button left it "
                f"{'maximised' if after['maximized'] else 'in the normal state'} at {after['width']}x{after['height']} "
                f"(mutter's frame; {record['width']}x{record['height']} before)")
        if not decoration.always_maximise:
            raise Failure(f"{what} offers maximise: Qt's title bar {name} has a maximise button on it, whose press "
                          f"asked for the maximised state (the window handed it back)")
        raise Limitation(f"Qt's title bar {name} draws a maximise button on every window, whatever the window "
                         f"says (docs/decisions.md, the main window); pressed, it left {what} at "
                         f"{window.w}x{window.h}")

    def expect_over(self, app, window, parent, what):
        """The window is transient for its parent (in mutter's record and
        in what the program asked), and lies over it."""
        record, parent_record = self.record(window), self.record(parent)
        asked = transient_requests(app.log)
        detail = (f"mutter has its parent {record['parent']} (the main window is {parent.id}) and its type "
                  f"{record['type']}; the program asked for {asked or 'no parent'}")
        require(record["parent"] == parent_record["id"] and asked, f"{what} is not transient for its window: {detail}")
        if lies_over(window, parent):
            return
        require(record["type"] == META_WINDOW_NORMAL,
                f"{what} at {window} does not lie over its window at {parent}; {detail}")
        raise Limitation(f"mutter places a window over its parent only when it is a dialog, which a Wayland "
                         f"client becomes only through GTK's gtk_shell1 (docs/decisions.md, the warning box); "
                         f"{what} is transient for the main window (mutter's record, and "
                         f"{asked[-1]} in the protocol log), a plain window to mutter, and was placed at "
                         f"({window.x}, {window.y})")

    def window_name(self, window):
        record = self.record(window)
        return record and record["title"]

    def focused(self, window):
        record = self.record(window)
        return bool(record and record["focus"])

    def fullscreen(self, app, window):
        raise NotOffered("GNOME has no full-screen command of its own (F11 is the program's)")

    # ---- Input ----------------------------------------------------------------------

    def seat(self, command, *args):
        """A command to gnome_seat.py, which holds the keyboard, the pointer
        and the screenshot interface for the session."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.settimeout(60)
            connection.connect(self.session.state["seat"])
            connection.sendall((json.dumps([command, *args]) + "\n").encode())
            reply = receive_line(connection)
        if reply.strip() != b"ok":
            raise Failure(f"gnome_seat.py {command}: {reply.decode(errors='replace').strip() or 'no answer'}")

    def keys(self, *names):
        self.seat("keys", *names)
        settle(0.1)

    def type(self, text):
        self.seat("type", text)
        settle(0.05)

    def move_pointer(self, x, y):
        """The pointer to (x, y) of the screen."""
        state = self.shell_state()
        px, py = state["pointer"]
        self.seat("pointer", x - px, y - py)
        at = tuple(self.shell_state()["pointer"])
        if at != (x, y):
            raise Failure(f"the pointer went to {at}, not to {(x, y)}")

    def hover(self, window, x, y):
        self.move_pointer(window.x + x, window.y + y)

    def click(self, window, x, y, button=1):
        self.move_pointer(window.x + x, window.y + y)
        settle(0.05)
        self.seat("button", button, "click")
        settle(0.15)

    def copy_all(self):
        """Select all and copy in the box with the focus."""
        self.keys("ctrl+a", "ctrl+c")
        settle(0.4)

    def clipboard(self):
        return self.harness("Clipboard", None, "(s)")[0] or None

    def set_clipboard(self, text):
        self.harness("SetClipboard", ("(s)", (text,)), "()")

    def close(self, window):
        # GNOME's own shortcut, to the window with the focus.
        wait_for("the window to close with the focus", lambda: self.focused(window), seconds=5)
        self.keys("alt+F4")

    # ---- The screen -----------------------------------------------------------------

    def shoot(self, window):
        return self.picture(window.x, window.y, window.w, window.h)

    def shoot_frame(self, window, *more):
        records = [self.record(w) for w in (window, *more)]
        left, top = min(r["x"] for r in records), min(r["y"] for r in records)
        right = max(r["x"] + r["width"] for r in records)
        bottom = max(r["y"] + r["height"] for r in records)
        return self.picture(left, top, right - left, bottom - top)

    def picture(self, x, y, width, height):
        """That part of the screen, as a binary PPM."""
        path = self.session.path("run", "shot.png")
        if os.path.exists(path):
            os.remove(path)
        self.seat("shot", x, y, width, height, path)
        done = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=False, timeout=30)
        if done.returncode != 0:
            raise Failure(f"convert could not read gnome-shell's picture: {done.stderr.decode(errors='replace')}")
        return done.stdout


def dbus_escaped(path):
    """A path as a D-Bus address holds it ("gnome+ibus" is "gnome%2bibus")."""
    return "".join(c if re.fullmatch(r"[-0-9A-Za-z_/.\\*]", c) else "".join(f"%{b:02x}" for b in c.encode())
                   for c in path)


def transient_requests(log):
    """The program's xdg_toplevel.set_parent requests that name a parent."""
    with open(log, encoding="utf-8", errors="replace") as text:
        return re.findall(r"xdg_toplevel[@#][0-9]+\.set_parent\(xdg_toplevel[@#][0-9]+\)", text.read())


def log_length(log):
    with open(log, "rb") as text:
        return len(text.read())


def log_since(log, mark):
    with open(log, "rb") as text:
        text.seek(mark)
        return text.read().decode(errors="replace")

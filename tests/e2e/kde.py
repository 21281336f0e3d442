"""KDE Plasma on Wayland: the program as a native Wayland client of a
private, headless kwin_wayland (--virtual), with a D-Bus session. Keys and
clicks go through KWin's org_kde_kwin_fake_input (the build's
e2e_kwin_input, kwin_input.c), pictures come from KWin's
org.kde.KWin.ScreenShot2, and what KWin knows of the windows (their
captions, geometry, whether it offers to maximise or resize them, their
frame, their transient parent and the active window) from a KWin script
that prints it into KWin's log.

KWin draws the frames itself (server-side decorations, Breeze). The
display scale is KWin's own (--scale), the whole compositor's: a scaled
platform such as kde@1.5 has a KWin of its own. Qt 6.4 then draws at the
next whole scale and KWin shrinks the picture; a client that binds KWin's
fractional-scale protocol is told the scale itself (pixels_as_drawn).

KWin 6's virtual output composites with OpenGL, and so takes screenshots,
only on a DRM render node: without one, the journeys stop at their first
picture (NotOffered) and say why."""
import json
import os
import re
import shutil
import threading
import time

from desktop import Frame, NotOffered, Window, settle
from session import Failure, wait_for, within
from wayland import Wayland
from x11 import start_session_bus

SCREEN = (1600, 1200)          # logical pixels
SOCKET = "wayland-kde"

# Linux input event codes (linux/input-event-codes.h) of the keys the
# journeys press, by their X keysym names.
KEY_CODES = {"Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "ctrl": 29, "shift": 42, "alt": 56,
             "space": 57, "F4": 62, "Home": 102, "Up": 103, "Left": 105, "Right": 106, "End": 107, "Down": 108,
             "Delete": 111}
KEY_CODES.update({c: 2 + i for i, c in enumerate("1234567890")})
for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30), ("zxcvbnm", 44)):
    KEY_CODES.update({c: first + i for i, c in enumerate(row)})
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}          # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT

# What the script prints of each window: KWin 5 calls them clients, KWin 6
# windows.
WINDOWS_SCRIPT = """
var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
var active = workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
var found = [];
for (var i = 0; i < all.length; i++) {
    // KWin 5.27 has no client geometry for a Wayland window: its buffer's
    // is the client area, as long as the client draws no frame itself.
    var w = all[i], g = w.clientGeometry || w.bufferGeometry, f = w.frameGeometry;
    found.push({id: String(w.internalId), pid: w.pid, caption: w.caption, x: g.x, y: g.y, w: g.width,
                h: g.height, frame: [f.x, f.y, f.width, f.height], noBorder: w.noBorder,
                resizeable: w.resizeable, maximizable: w.maximizable,
                fullScreenable: w.fullScreenable, fullScreen: w.fullScreen, minimized: w.minimized,
                transientFor: w.transientFor ? String(w.transientFor.internalId) : null,
                modal: w.modal, active: w === active});
}
print(MARK + JSON.stringify(found));
"""


def input_client():
    """The build's e2e_kwin_input, which CTest names (and tools/screenshots.py)."""
    path = os.environ.get("BIORHYTHM_E2E_KWIN_INPUT")
    if not path or not os.access(path, os.X_OK):
        raise Failure("the KDE platform types through the build's e2e_kwin_input: build it "
                      "(cmake --build --preset default --target e2e_kwin_input) and name it in "
                      f"BIORHYTHM_E2E_KWIN_INPUT (now {path!r})")
    return path


class KDE(Wayland):
    """Starts the program as wayland.py does (a native Wayland client with
    its protocol log); everything it asks of the desktop goes to KWin."""
    user = None                     # KWin runs as root
    pointer = True                  # KWin's fake input has one
    shows_focus = True              # the fake input's keyboard is KWin's seat's: the window stays active
    accessibility = False
    programs = ("kwin_wayland", "dbus-launch", "dbus-send", "wayland-scanner")
    python_modules = ("dbus",)

    @classmethod
    def needs(cls, variant):
        programs, modules, files = super().needs(variant)
        # What e2e_kwin_input is built from.
        files += ["/usr/share/plasma-wayland-protocols/fake-input.xml", "/usr/include/wayland-client.h"]
        return programs, modules, files

    @classmethod
    def session_name(cls, variant):
        # The scale is KWin's, for the whole compositor.
        return super().session_name(variant) + (f"@{variant.scale:g}" if variant.scale != 1 else "")

    def __init__(self, session, variant):
        super().__init__(session, variant)
        self.bus = None
        self.records = {}           # the last script's record of each window, by id
        self.offers_screenshots = None

    # ---- The session ----------------------------------------------------------

    def start(self):
        session = self.session
        session.state["input"] = input_client()
        start_session_bus(session, accessibility=False)
        # Debian's kwin_wayland carries a file capability (cap_sys_resource)
        # that a container without it refuses to run; a plain copy has none.
        kwin = session.path("kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        argv = [kwin, "--virtual", "--width", str(SCREEN[0]), "--height", str(SCREEN[1]), "--socket", SOCKET,
                "--no-lockscreen"]
        if self.variant.scale != 1:
            argv += ["--scale", f"{self.variant.scale:g}"]
        # The permission checks ask for a desktop file that lists the
        # restricted interfaces (fake input, screenshots) for each client.
        session.spawn(argv, session.path("kwin.log"), env={
            "KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS": "1",
            "QT_LOGGING_RULES": "kwin_scripting.debug=true"})
        wait_for("kwin_wayland's socket", lambda: os.path.exists(session.path("run", SOCKET)), seconds=60)
        session.env["WAYLAND_DISPLAY"] = SOCKET
        wait_for("KWin's scripting on the session bus", lambda: "true" in session.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.kde.KWin"], check=False),
            seconds=30)

    def dbus(self, path, interface):
        import dbus  # pylint: disable=import-outside-toplevel
        if self.bus is None:
            self.bus = dbus.bus.BusConnection(self.session.env["DBUS_SESSION_BUS_ADDRESS"])
        return dbus.Interface(self.bus.get_object("org.kde.KWin", path), interface)

    def script(self, source):
        """Runs a KWin script; what it prints after MARK, as JSON."""
        log = self.session.path("kwin.log")
        start = os.path.getsize(log)
        mark = f"E2E-{os.getpid()}-{time.monotonic_ns()}:"
        path = self.session.path("script.js")
        with open(path, "w", encoding="utf-8") as out:
            out.write(f"var MARK = {json.dumps(mark)};\n{source}")
        scripting = self.dbus("/Scripting", "org.kde.kwin.Scripting")
        name = mark.rstrip(":")
        scripting.loadScript(path, name, signature="ss")
        scripting.start()

        def printed():
            with open(log, encoding="utf-8", errors="replace") as kwin:
                kwin.seek(start)
                for line in kwin:
                    if mark in line:
                        return line.split(mark, 1)[1]
                    if f"{path}:" in line and "error" in line:
                        raise Failure(f"the KWin script failed: {line.strip()}")
            return None
        try:
            found = wait_for("the KWin script's answer", printed, seconds=10, interval=0.02)
        finally:
            scripting.unloadScript(name)
        return json.loads(found)

    def kwin_windows(self):
        self.records = {r["id"]: r for r in self.script(WINDOWS_SCRIPT)}
        return list(self.records.values())

    def record(self, window):
        self.kwin_windows()
        found = self.records.get(window.id)
        if found is None:
            raise Failure(f"KWin has no window {window.id}")
        return found

    # ---- The program ------------------------------------------------------------

    def to_device(self, record):
        scale = self.variant.scale
        return Window(record["id"], round(record["x"] * scale), round(record["y"] * scale),
                      round(record["w"] * scale), round(record["h"] * scale))

    def windows(self, app):
        return [self.to_device(r) for r in self.kwin_windows() if r["pid"] == app.pid and not r["minimized"]]

    def window_name(self, window):
        """The caption as KWin's title bar shows it, with the "<2>" KWin
        adds to a window whose title another window has already."""
        return self.record(window)["caption"]

    def focused(self, window):
        return self.record(window)["active"]

    def transient_for(self, window):
        return self.record(window)["transientFor"]

    def frame(self, app, window):
        r = self.record(window)
        # KWin's frame is what it draws around the client area.
        framed = r["frame"] != [r["x"], r["y"], r["w"], r["h"]]
        return Frame(decorated=framed, fixed=not r["resizeable"], maximisable=r["maximizable"],
                     detail=f"KWin: caption {r['caption']!r}, resizeable {r['resizeable']}, maximizable "
                            f"{r['maximizable']}, client area {r['w']}x{r['h']} at ({r['x']}, {r['y']}), "
                            f"frame {r['frame']}, noBorder {r['noBorder']}")

    def pixels_as_drawn(self, app):
        """KWin's scale is the output's; a client that speaks the
        fractional-scale protocol draws at it, one that does not (Qt 6.4)
        draws at the next whole scale it is told (wl_surface's buffer
        scale), and KWin shrinks the picture. The program's protocol log
        says which."""
        scale = self.variant.scale
        if scale == round(scale):
            return
        with open(app.log, encoding="utf-8", errors="replace") as log:
            text = log.read()
        if re.search(r'-> wl_registry@[0-9]+\.bind\([0-9]+, "wp_fractional_scale_manager_v1"', text):
            return
        drawn = sorted({int(n) for n in re.findall(r"-> wl_surface@[0-9]+\.set_buffer_scale\(([0-9]+)\)", text)})
        raise NotOffered(f"the program does not use KWin's wp_fractional_scale_v1: it draws at {drawn or [1]}x "
                         f"(wl_surface.set_buffer_scale) and KWin shrinks the picture to {scale:g}x, so its "
                         f"one-pixel lines come out as device pixels of mixed colours")

    def fullscreen(self, app, window):
        """KWin's full screen and back, as its window menu or a rule sets
        it: the window returns at its size."""
        if not self.record(window)["fullScreenable"]:
            raise NotOffered("KWin offers no full screen for this window (fullScreenable false)")
        self.set_full_screen(window, True)
        # KWin shows a window full screen once the client has answered its
        # request with a new frame.
        full = within(lambda: self.record(window)["fullScreen"], seconds=3)
        if full:
            settle(1)          # time to answer it
        self.set_full_screen(window, False)

        def back():
            r = self.record(window)
            shown = self.to_device(r)
            return not r["fullScreen"] and (shown.w, shown.h) == (window.w, window.h)
        wait_for(f"the window back at {window.w}x{window.h} after full screen", back)
        wait_for("the focus back on the window", lambda: self.focused(window), seconds=5)
        if not full:
            # Seen with Qt 6.4: it acknowledges the request (its protocol
            # log) and draws no new frame, so KWin keeps the window as it was.
            raise NotOffered("KWin asked the window for full screen, and in 3 s it took none (KWin: fullScreen "
                             "false); it kept its size and the focus")

    def set_full_screen(self, window, full):
        self.script(f"""
var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < all.length; i++)
    if (String(all[i].internalId) == {json.dumps(window.id)})
        all[i].fullScreen = {json.dumps(full)};
print(MARK + "null");
""")

    # ---- Input ----------------------------------------------------------------------

    def fake_input(self, *commands):
        self.session.run([self.session.state["input"], *map(str, commands)])

    def pointer_to(self, window, x, y):
        """Device pixels (x, y) of the window's client area, in KWin's
        logical coordinates."""
        scale = self.variant.scale
        return round((window.x + x) / scale), round((window.y + y) / scale)

    def click(self, window, x, y, button=1):
        self.fake_input("m", *self.pointer_to(window, x, y), "s", 50, "p", BUTTONS[button], "s", 60,
                        "r", BUTTONS[button])
        settle(0.15)

    def hover(self, window, x, y):
        self.fake_input("m", *self.pointer_to(window, x, y))

    def key_commands(self, name):
        *modifiers, key = name.split("+")
        try:
            codes = [KEY_CODES[m] for m in modifiers] + [KEY_CODES[key]]
        except KeyError as unknown:
            raise Failure(f"the KDE platform has no key code for {unknown}") from None
        commands = []
        for code in codes:
            commands += ["d", code, "s", 20]
        for code in reversed(codes):
            commands += ["u", code, "s", 20]
        return commands

    def keys(self, *names):
        commands = []
        for name in names:
            commands += self.key_commands(name) + ["s", 60]
        self.fake_input(*commands)
        settle(0.1)

    def type(self, text):
        commands = []
        for char in text:
            commands += self.key_commands("shift+" + char.lower() if char.isupper() else char) + ["s", 30]
        self.fake_input(*commands)
        settle(0.05)

    def close(self, window):
        # KWin's own shortcut, on the active window.
        self.keys("alt+F4")

    # ---- The screen -----------------------------------------------------------------

    def shoot(self, window):
        """The window's client area as the screen shows it, at the device's
        pixels."""
        scale = self.variant.scale
        return self.capture(round(window.x / scale), round(window.y / scale), round(window.w / scale),
                            round(window.h / scale))

    def shoot_frame(self, window, *more):
        """The window with KWin's frame, and the other windows' frames
        with it (the smallest rectangle around them), as the screen shows
        them: for the pictures of docs/."""
        frames = [self.record(w)["frame"] for w in (window, *more)]
        left, top = min(f[0] for f in frames), min(f[1] for f in frames)
        right, bottom = max(f[0] + f[2] for f in frames), max(f[1] + f[3] for f in frames)
        return self.capture(left, top, right - left, bottom - top)

    def why_no_screenshots(self):
        """KWin's screenshots are an effect of its OpenGL compositing. KWin
        6's virtual output composites with OpenGL only on a DRM render node
        (KWin 5.27's also without one, on Mesa's llvmpipe): where there is
        none, as in a container, it composites with QPainter and takes no
        pictures."""
        compositing = self.dbus("/Compositor", "org.freedesktop.DBus.Properties").Get(
            "org.kde.kwin.Compositing", "compositingType")
        return (f"KWin takes no screenshots here: it offers no /org/kde/KWin/ScreenShot2, compositing with "
                f"{str(compositing)!r} (org.kde.kwin.Compositing.compositingType), not OpenGL; its virtual output "
                f"{'found no DRM render node' if not os.path.exists('/dev/dri') else 'did not use /dev/dri'}")

    def capture(self, x, y, w, h):
        """A binary PPM of the screen's rectangle (KWin's logical pixels)
        at the device's pixels: ScreenShot2's CaptureArea writes raw pixels
        into a pipe."""
        import dbus  # pylint: disable=import-outside-toplevel
        if self.offers_screenshots is None:
            nodes = self.dbus("/org/kde/KWin", "org.freedesktop.DBus.Introspectable").Introspect()
            self.offers_screenshots = '<node name="ScreenShot2"/>' in str(nodes)
        if not self.offers_screenshots:
            raise NotOffered(self.why_no_screenshots())
        read, write = os.pipe()
        # dbus-python passes a copy of the pipe's end; the reader sees the
        # end of the pixels once KWin and this copy have closed theirs.
        passed = dbus.types.UnixFd(write)
        os.close(write)
        chunks = []

        def drain():
            with os.fdopen(read, "rb") as pipe:
                chunks.append(pipe.read())
        reader = threading.Thread(target=drain, daemon=True)
        reader.start()
        try:
            shots = self.dbus("/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2")
            meta = shots.CaptureArea(x, y, w, h, {"native-resolution": dbus.Boolean(True), "include-cursor": dbus.Boolean(False)},
                                     passed, signature="iiuua{sv}h")
        finally:
            os.close(passed.take())
            reader.join(30)
        data = b"".join(chunks)
        width, height, stride, form = (int(meta[k]) for k in ("width", "height", "stride", "format"))
        if form not in (4, 5, 6):
            raise Failure(f"KWin's screenshot has the QImage format {form}, not 32-bit RGB")
        rows = b"".join(data[y * stride:y * stride + 4 * width] for y in range(height))
        rgb = bytearray(3 * width * height)
        # 32-bit RGB in memory on a little-endian machine: blue, green, red, alpha.
        rgb[0::3], rgb[1::3], rgb[2::3] = rows[2::4], rows[1::4], rows[0::4]
        return b"P6 %d %d 255\n" % (width, height) + bytes(rgb)

"""Windows under Debian 13's Wine 10: the Windows program as wine.py runs
it, but with Wine, Xvfb and the session bus of a Debian 13 system, the
chroot "wine10" that tools/wine10.sh makes beside the Debian 13 leg's
(${XDG_CACHE_HOME:-~/.cache}/biorhythm/debian13/wine10). The harness, its
xdotool and ImageMagick stay on the host. Differences from wine.py, all
here:

- the session first starts a holder: tools/lib/chroot_run.sh with the
  chroot's /proc, /dev, ... and the host's /tmp mounted in a mount
  namespace of its own, which stays while the session lives; every program
  of the session then enters it (nsenter into the holder's namespace and
  root: Session.command's "enter"). The session's folder is in /tmp, so
  both sides see it at the same path; X11 reaches the Xvfb in the chroot
  through its abstract socket, the network being the host's;
- the program is run from a copy in the session's folder, which the chroot
  sees (the build folder it does not);
- Wine 10's UI Automation can be read from another process: a screen
  reader's focus events come from uia_focus_events.exe (built with the
  Windows program's tests), a UI Automation client that Wine runs beside
  the program. Nothing else is read: no screen reader runs here to speak,
  MSAA shows nothing of Qt's tree under Wine, and the tree is not walked
  (a trial found a walk of the main window possible, but about 10 s long);
- Japanese input is not offered: Wine 10's IME tells the input method
  nothing of Qt's cancel (CPS_CANCEL is a stub), so fcitx5 keeps a
  composition that the program has already taken (docs/windows.md).
"""
import os
import shutil
import subprocess

from desktop import Focus, NotOffered, require
from session import RUN_TAG, TAG, Failure, read_if_there, wait_for, within
from wine import Wine

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CHROOT_RUN = os.path.join(ROOT, "tools", "lib", "chroot_run.sh")


def chroot_root():
    """The chroot's folder, as tools/wine10.sh makes it."""
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache, "biorhythm", "debian13", "wine10")


def windows_path(path):
    """A path of the chroot (the host's /tmp included) as Wine's Z: drive names it."""
    return "Z:" + path.replace("/", "\\")


class Wine10(Wine):
    # On the host: what drives and reads the display, and what enters the chroot.
    programs = ("xdotool", "xprop", "xwininfo", "import", "convert", "xclip", "unshare", "nsenter")
    # In the chroot (tools/setup.sh wine10).
    chroot_files = ("usr/bin/Xvfb", "usr/bin/dbus-launch", "usr/bin/wine", "usr/bin/wineboot", "usr/bin/wineserver",
                    "usr/bin/localedef", "usr/share/i18n/locales/ja_JP", "usr/share/fonts/opentype/ipafont-gothic")

    @classmethod
    def needs(cls, variant):
        programs, modules, files = super().needs(variant)
        return programs, modules, files + [os.path.join(chroot_root(), f) for f in cls.chroot_files]

    # ---- The session ----------------------------------------------------------

    def start(self):
        self.enter_chroot()
        super().start()

    def enter_chroot(self):
        """Starts the holder of the chroot's mounts and makes every later
        program of the session run inside it."""
        root = chroot_root()
        require(os.path.isfile(os.path.join(root, "usr", "bin", "wine")),
                f"no Wine in {root}: tools/wine10.sh makes it")
        ready = self.session.path("chroot-ready")
        holder = (f"echo $$ >{ready}.part && mv {ready}.part {ready} && exec sleep infinity")
        self.session.spawn(["unshare", "--mount", "--propagation", "private", "--",
                            "bash", CHROOT_RUN, root, "--host-tmp", "--",
                            "env", f"{TAG}={self.session.tag}", "sh", "-c", holder],
                           self.session.path("chroot.log"), env={"CHROOT_CACHE": os.path.dirname(root)})
        pid = wait_for(f"the chroot {root} entered (see {self.session.path('chroot.log')})",
                       lambda: os.path.exists(ready) and open(ready, encoding="ascii").read().strip(), seconds=60)
        self.session.state["enter"] = ["nsenter", f"--target={pid}", "--mount", "--root", "--wd"]

    def japanese_locale(self):
        """As wine.py does, with the chroot's own locales."""
        installed = self.session.run(["locale", "-a"]).split()
        if not any(name.lower() in ("ja_jp.utf8", "ja_jp.utf-8") for name in installed):
            folder = self.session.path("locale")
            os.makedirs(folder, exist_ok=True)
            self.session.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(folder, "ja_JP.UTF-8")])
            self.session.env["LOCPATH"] = folder
        self.session.env.update(LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")

    # ---- The program ------------------------------------------------------------

    def program_copy(self, program):
        """The program's folder copied into the session's, which the chroot sees."""
        return os.path.join(self.visible(os.path.dirname(program), "program"), os.path.basename(program))

    def visible(self, folder, name):
        """A copy of the folder in the session's folder, made again when the
        original is newer."""
        copy = self.session.path(name)
        newest = max(os.path.getmtime(os.path.join(d, f)) for d, _, files in os.walk(folder) for f in files)
        if not os.path.isdir(copy) or os.path.getmtime(copy) < newest:
            shutil.rmtree(copy, ignore_errors=True)
            subprocess.run(["cp", "-a", "-T", folder, copy], check=True)
            os.utime(copy)
        return copy

    def switch_on_input_method(self):
        raise NotOffered("Japanese input under Wine 10: its IME tells the input method nothing of the program's "
                         "cancel (ImmNotifyIME CPS_CANCEL is a stub there), so fcitx5 keeps a composition that the "
                         "program has already taken and draws it again in the box a click moves to; no session "
                         "with an input method is started for it (docs/windows.md)")

    # ---- What a screen reader is told ---------------------------------------------

    def screen_reader(self, ui):
        listener = ui.artefacts.get("focus_listener")
        require(listener and os.path.isfile(listener),
                f"the reader journey under Wine 10 needs uia_focus_events.exe (--focus-listener), not {listener!r}")
        return FocusListener(self, listener, ui.work)


class FocusListener:
    """A Windows screen reader's view of the focus: uia_focus_events.exe
    under Wine 10, in the session's prefix, from before the program starts
    to the end of the journey. It offers the focus events; there is no
    speech to read."""

    def __init__(self, platform, exe, work):
        self.platform, self.session, self.work = platform, platform.session, work
        # A copy where the chroot sees it: it needs no DLL but Windows' own.
        self.exe = self.session.path(os.path.basename(exe))
        shutil.copy(exe, self.exe)
        self.out = self.session.path("focus-events.txt")
        self.stop_file = self.session.path("focus-events.stop")
        self.run = f"{self.session.tag}-focus-listener"
        self.process = None
        self.marks = 0

    def start(self):
        for path in (self.out, self.stop_file):
            if os.path.exists(path):
                os.remove(path)
        self.process = self.session.spawn(["wine", self.exe, windows_path(self.out), windows_path(self.stop_file)],
                                          os.path.join(self.work, "focus-listener.log"), env={RUN_TAG: self.run})

        def listening():
            lines = self.lines()
            errors = [line for line in lines if line.startswith("error\t")]
            if errors or self.process.poll() is not None:
                raise Failure(f"the UI Automation client could not listen: {errors or 'it ended'} "
                              f"(status {self.process.poll()}; {os.path.join(self.work, 'focus-listener.log')})")
            return "listening" in lines
        wait_for("the UI Automation client listening for focus changes", listening, seconds=60)

    def lines(self):
        text = read_if_there(self.out)
        # A line is whole once its newline is written.
        return text.split("\n")[:-1] if text is not None else []

    def focus_events(self):
        return [parse_focus(line) for line in self.lines() if line.startswith("focus\t")]

    def said(self):
        raise NotOffered("no screen reader speaks under Wine here: what Narrator or NVDA would read is the "
                         "focus event's name and description, checked instead")

    def control(self, event):
        """The control's object name: Qt makes the AutomationId the path of
        object names from the window down (Picture1.Text1)."""
        return event.control.rsplit(".", 1)[-1] if event.control else event.control

    def tree(self):
        raise NotOffered("the harness reads only UI Automation's focus events under Wine 10 (a walk of the "
                         "tree takes about 10 s there), and the labels and icons take no focus")

    def stop(self):
        if self.process is None:
            return
        with open(self.stop_file, "w", encoding="ascii"):
            pass
        if not within(lambda: self.process.poll() is not None, seconds=10):
            self.process.kill()
        self.session.stop(self.run)
        if os.path.exists(self.out):
            shutil.copy(self.out, os.path.join(self.work, "focus-events.txt"))


def unescape(value):
    return value.replace("\\\\", "\0").replace("\\t", "\t").replace("\\r", "\r").replace("\\n", "\n") \
        .replace("\0", "\\")


def parse_focus(line):
    """One focus event as uia_focus_events.exe writes it."""
    fields, unread = {}, []
    for field in line.split("\t")[2:]:
        key, _, value = field.partition("=")
        if key.endswith("!"):
            unread.append(f"{key[:-1]} (HRESULT {value})")
        else:
            fields[key] = unescape(value)
    return Focus(name=fields.get("name", ""), role=f"control type {fields.get('type', '?')}",
                 control=fields.get("id"), description=fields.get("description", ""),
                 detail=f"help text {fields.get('help', '')!r}" + (f"; unread: {', '.join(unread)}" if unread else ""))

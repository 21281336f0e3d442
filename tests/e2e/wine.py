"""Windows under Wine: the Windows program (biorhythm.exe and what ships
beside it) in a Wine prefix of the session's own, on a private Xvfb,
driven with xdotool like X11. Differences from X11, all here:

- no window manager: Wine then draws no frames and never learns which
  window has the focus, so every window the journey finds is given the X
  focus, as clicking it would on Windows;
- Wine keeps environment variables named QT_* from a Windows program;
  Windows reads names case-insensitively, so they are passed as Qt_*;
- a Japanese locale (ja_JP.UTF-8, compiled into the session's folder if
  the system has none), as a Japanese Windows has: Wine's IME support
  draws the composition inside the program's box only there;
- the display scale is Windows' own: LogPixels 144 is 150 %;
- the desktop's close is Alt+F4, which Windows' default window procedure
  turns into the window's close;
- an input method reaches the program over XIM.
"""
import os
import re
import subprocess
import time

from desktop import App, NotOffered, require, settle
from session import RUN_TAG, Failure, wait_for
from x11 import X11

# No Mono or Gecko prompts; no Linux menu entries made from the Start
# menu's shortcuts (Wine's own desktop integration, not Windows').
PREFIX_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}


# A composition in Wine's trace (WINEDEBUG=+imm,+xim,+key) with Qt's log of
# its input context (qt.qpa.input.methods), from the composition's first key
# on: kept, lost by Wine, lost by the program, or not decided yet (the
# trace goes on).
KEPT, LOST_BY_WINE, LOST_BY_PROGRAM, UNDECIDED = "kept", "lost by Wine", "lost by the program", "undecided"

# The steps of Wine's own loss, in this order (docs/windows.md): the input
# method ends the composition before any result; Qt answers the end with
# its cancel, ImmNotifyIME(NI_COMPOSITIONSTR = 21, CPS_CANCEL = 4); Wine
# passes the cancel on as a reset of the X input context; the commit then
# arrives as a key event with no text.
RESULT = re.compile(r"trace:imm:updateResultStr L\"|trace:xim:X11DRV_XIMLookupChars")
# Qt's Windows input context logs "reset" when something in the program
# resets the input method (QInputMethod::reset, a change of focus): it
# then commits the composition itself and cancels it in the input method.
PROGRAM_RESET = re.compile(r"^qt\.qpa\.input\.methods: reset$", re.MULTILINE)
WINE_LOSS = [("the end of the composition from the input method", re.compile(r"trace:xim:\w+ PreeditDoneCallback")),
             ("Qt's cancel", re.compile(r"trace:imm:ImmNotifyIME \([0-9A-Fa-f]+, 21, 4, 0\)")),
             ("Wine's reset of the X input context", re.compile(r"trace:xim:\w+ Forcing Reset")),
             ("the commit with no text", re.compile(r"trace:key:\w+ nbyte = 0,"))]


def classify_confirmation(trace):
    """(verdict, what was seen) for the trace of one composition, from its
    first key on. LOST_BY_PROGRAM when, before any result, the program reset
    the input method or a cancel came with no end of the composition from
    the input method before it; KEPT when a result came otherwise (the box
    must then show it); LOST_BY_WINE only when Wine's own four steps came in
    order with no result; UNDECIDED while the trace may still go either
    way."""
    (_, end), (_, cancel), (_, reset), (_, empty) = WINE_LOSS
    result = RESULT.search(trace)
    before = trace[:result.start()] if result else trace
    if PROGRAM_RESET.search(before):
        return LOST_BY_PROGRAM, "the program reset the input method during the composition (Qt's \"reset\")"
    first_cancel = cancel.search(before)
    if first_cancel and not end.search(before, 0, first_cancel.start()):
        return LOST_BY_PROGRAM, "a cancel with no end of the composition from the input method before it"
    if result:
        return KEPT, "a result handed to the program"
    if not first_cancel:
        return UNDECIDED, "neither a result nor a cancel yet"
    reset_at = reset.search(trace, first_cancel.end())
    if not reset_at:
        return UNDECIDED, "the input method's end, then Qt's cancel, but no reset of the X input context yet"
    if not empty.search(trace, reset_at.end()):
        return UNDECIDED, "the input method's end, Qt's cancel and Wine's reset, but no commit with no text yet"
    return LOST_BY_WINE, ", then ".join(name for name, _ in WINE_LOSS)


def excerpt(trace, lines=40):
    """The trace's lines of the input method, the first `lines` of them."""
    wanted = [line for line in trace.splitlines() if re.search(r"trace:(imm|xim|key):|qt\.qpa\.input", line)]
    return "\n".join(wanted[:lines])


class Wine(X11):
    window_manager = None
    accessibility = False        # Wine 8's UI Automation cannot read Qt's tree
    windows_program = True
    programs = ("Xvfb", "xdotool", "xprop", "xwininfo", "import", "convert", "xclip", "dbus-launch", "wine", "wineboot",
                "wineserver", "localedef")
    python_modules = ()

    def start(self):
        super().start()
        self.japanese_locale()
        prefix = self.session.path("prefix")
        self.session.env.update(PREFIX_ENV, WINEPREFIX=prefix)
        # The prefix is made without a display (no windows of its own), by
        # the session's user, who must own it; then a wineserver that stays
        # for the journeys.
        self.session.run(["wineboot", "-i"], env={"DISPLAY": None}, timeout=300)
        self.session.run(["wineserver", "-w"], timeout=300)
        self.session.spawn(["wineserver", "-p", "-f"], self.session.path("wineserver.log"))
        # The first program on the display starts Wine's services and its
        # desktop, which stay with the server: started here with their
        # output in a file, so that no later command waits for them to close
        # its pipes.
        first = self.session.spawn(["wine", "cmd", "/c", "exit"], self.session.path("wine-services.log"))
        try:
            first.wait(timeout=120)
        except subprocess.TimeoutExpired as error:
            raise Failure("Wine's first program did not end within 120 s") from error

    def __init__(self, session, variant):
        super().__init__(session, variant)
        self.confirmations = 0       # counted for the names of their traces

    def japanese_locale(self):
        installed = subprocess.run(["locale", "-a"], capture_output=True, text=True, check=False).stdout.split()
        if not any(name.lower() in ("ja_jp.utf8", "ja_jp.utf-8") for name in installed):
            folder = self.session.path("locale")
            os.makedirs(folder, exist_ok=True)
            subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(folder, "ja_JP.UTF-8")],
                           check=True, capture_output=True)
            subprocess.run(["chmod", "-R", "a+rX", folder], check=True)
            self.session.env["LOCPATH"] = folder
        self.session.env.update(LANG="ja_JP.UTF-8", LC_ALL="ja_JP.UTF-8")

    # ---- The program ------------------------------------------------------------

    def set_scale(self, scale):
        """Windows' display scale for the programs started from now on."""
        dpi = round(96 * scale)
        self.session.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                          "/d", str(dpi), "/f"])

    def launch(self, program, log, tag, env=None):
        self.set_scale(self.variant.scale)
        extra = {}
        for name, value in {**self.program_env(), **(env or {})}.items():
            extra["Qt_" + name[3:] if name.startswith("QT_") else name] = value
        extra[RUN_TAG] = tag
        process = self.session.spawn(["wine", self.program_copy(program)], log, env=extra)
        self.composition_start = (log, 0)
        return App(process, log, tag)

    def type(self, text):
        # Where in the program's log the composition these keys begin starts:
        # its trace is read from there (confirm_composition).
        log = self.composition_start[0]
        self.composition_start = (log, os.path.getsize(log))
        super().type(text)

    def program_env(self):
        env = super().program_env()
        env.pop("QT_QPA_PLATFORM")              # Windows' own platform
        env.pop("QT_SCALE_FACTOR", None)        # the scale is Windows'
        if self.variant.input_method:
            # XIM, not a Qt input module; and Wine's trace of what its IME
            # hands the program, with Qt's log of its input context beside it
            # (see confirm_composition).
            env = {"XMODIFIERS": env["XMODIFIERS"], "WINEDEBUG": "+imm,+xim,+key",
                   "QT_LOGGING_RULES": "qt.qpa.input.methods=true", "QT_FORCE_STDERR_LOGGING": "1"}
        return env

    def confirm_composition(self, app, key):
        """Presses the key that confirms a composition and reads Wine's
        trace of the composition, from its first key on
        (classify_confirmation): None when the result reached the program or
        may still show; the reason when Wine lost it. A loss that is not
        provably Wine's, or a reset of the input method by the program, fails
        here, with its stretch of the trace."""
        log = self.composition_start[0]
        require(log == app.log, f"no composition typed into the program of {app.log}")
        self.keys(key)
        self.confirmations += 1
        deadline = time.monotonic() + 5
        while True:
            trace = self.composition_trace()
            verdict, detail = classify_confirmation(trace)
            # Each composition's trace beside the program's log, as read.
            with open(f"{log[:-len('.log')]}-confirmation-{self.confirmations}.log", "w", encoding="utf-8") as kept:
                kept.write(trace)
            if verdict == KEPT:
                return None
            if verdict == LOST_BY_WINE:
                return detail
            if verdict == LOST_BY_PROGRAM:
                raise Failure(f"the program lost a composition confirmed with {key}: {detail}, not Wine's own "
                              f"sequence. Trace:\n" + excerpt(trace))
            if time.monotonic() > deadline:
                raise Failure(f"a composition confirmed with {key}: neither its result nor Wine's own sequence of "
                              f"losing it within 5 s ({detail}). Trace:\n" + excerpt(trace))
            time.sleep(0.05)

    def composition_trace(self):
        """The program's log from the first key of the latest composition on."""
        log, mark = self.composition_start
        with open(log, encoding="utf-8", errors="replace") as program_log:
            program_log.seek(mark)
            return program_log.read()

    def explain_missing_composition(self, app):
        trace = self.composition_trace()
        verdict, detail = classify_confirmation(trace)
        if verdict == LOST_BY_PROGRAM:
            raise Failure(f"the program lost a composition as it was typed: {detail}. Trace:\n" + excerpt(trace))

    def screen_reader(self, ui):
        raise NotOffered("Wine 8's UI Automation cannot be read from another process: its first step into Qt's "
                         "tree deadlocks (the Wine 10 platform, wine10.py, reads it)")

    def window_shown(self, window):
        self.x(["xdotool", "windowfocus", "--sync", window.id], check=False)
        settle(0.5)

    def focused(self, window):
        raise NotOffered("without a window manager the harness gives every window it finds the X focus "
                         "itself, so the X focus does not say where the program put it")

    def click(self, window, x, y, button=1):
        # A press held as long as a person holds it: an instant click was
        # sometimes lost under Wine.
        self.x(["xdotool", "mousemove", "--window", window.id, str(x), str(y)])
        settle(0.05)
        self.x(["xdotool", "mousedown", str(button)])
        settle(0.08)
        self.x(["xdotool", "mouseup", str(button)])
        settle(0.15)
        if self.variant.input_method:
            # A click that ends a composition makes Qt commit it and cancel
            # it in the input method (ImmNotifyIME CPS_CANCEL), which Wine
            # passes on as a reset of the X input context. fcitx5 sends
            # that reset's end of the composition only with the next key,
            # and Qt answers it with one more cancel: a second reset, which
            # takes whatever composition that key began. (Real Windows
            # input methods end a composition at once; there is no late
            # end to answer.) So after a click the harness taps Ctrl, a key
            # mozc ignores, for the late end to come and go first. It is
            # kept with the trace's classifier: the loss hits the next
            # composition as it begins, not its confirmation, and a user's
            # next key under Wine meets the same late end.
            self.keys("Control_L")
            settle(0.3)

    def close(self, window):
        self.window_shown(window)
        self.keys("alt+F4")

    # ---- For the installer's journey --------------------------------------------

    def run_to_end(self, argv, work, name, seconds=300):
        """A Windows program in the prefix, and whatever it starts, to their
        end (an uninstaller copies itself and runs the copy)."""
        run = f"{self.session.tag}-{name}"
        process = self.session.spawn(["wine", *argv], os.path.join(work, f"{name}.log"), env={RUN_TAG: run})
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired as error:
            raise Failure(f"{name} did not end within {seconds} s") from error
        wait_for(f"what {name} started to end", lambda: not self.session.tagged(run), seconds=seconds)
        return process.returncode

    def start_windows_program(self, exe, log):
        """A Windows program started in the prefix, in the background (an
        installer a user walks through)."""
        return self.session.spawn(["wine", exe], log)

    def window_named(self, title, what):
        """The largest visible window of that title, whichever program shows
        it (an uninstaller runs from a copy of itself), given the focus."""
        window = wait_for(f"{what} (a window named {title})",
                          lambda: max(self.windows_named(title), key=lambda w: w.w * w.h, default=None), seconds=60)
        self.window_shown(window)
        return window

    def install(self, setup, work):
        """The installer run silently (/S), for the Windows user alone;
        returns the folder it installed into."""
        require(self.run_to_end([setup, "/S"], work, "setup") == 0, "the silent install failed")
        folder = os.path.join(self.profile(), "AppData", "Local", "Programs", "Biorhythm")
        require(os.path.isfile(os.path.join(folder, "biorhythm.exe")), f"no biorhythm.exe in {folder} after the install")
        return folder

    def uninstall(self, folder, work):
        """The uninstaller run silently (/S), then Windows' restart: the
        uninstaller runs from a copy of itself in %TEMP%, which Windows
        deletes at the next restart."""
        require(self.run_to_end([os.path.join(folder, "uninstall.exe"), "/S"], work, "uninstall") == 0,
                "the silent uninstall failed")
        self.restart(work)

    def start_menu(self):
        """The Windows user's Start-menu folder of programs."""
        return os.path.join(self.profile(), "AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")

    def drive_c(self):
        return os.path.join(self.session.env["WINEPREFIX"], "drive_c")

    def profile(self):
        """The Windows user's profile folder."""
        users = os.path.join(self.drive_c(), "users")
        return os.path.join(users, next(n for n in sorted(os.listdir(users)) if n != "Public"))

    def files(self):
        """Every file on drive C:, as paths below it."""
        found = set()
        for folder, _, names in os.walk(self.drive_c()):
            found.update(os.path.relpath(os.path.join(folder, n), self.drive_c()) for n in names)
        return found

    # A key that every prefix has: an export without it is not the whole
    # registry or hive. (A whole-registry export names the user's hive
    # HKEY_USERS\<the user's SID>.)
    ALWAYS_THERE = re.compile(r"^\[HKEY_(?:CURRENT_USER|USERS\\S-[0-9-]+)\\Control Panel\\Desktop\]$", re.M)

    def registry(self, work, hive=None):
        """The whole registry, or one hive of it (HKEY_CURRENT_USER), as
        regedit exports it: the text of a .reg file, with the server's
        values as they are now. Fails unless regedit ends with 0 and the
        export holds a key that every prefix has."""
        out = os.path.join(work, "registry.reg")
        if os.path.exists(out):
            os.remove(out)
        windows_out = "Z:" + out.replace("/", "\\")
        status = self.run_to_end(["regedit", "/E", windows_out] + ([hive] if hive else []), work, "regedit")
        if status != 0 or not os.path.exists(out):
            raise Failure(f"regedit could not export the registry to {windows_out} (status {status}, "
                          f"{'a' if os.path.exists(out) else 'no'} file): see {os.path.join(work, 'regedit.log')}")
        with open(out, "rb") as exported:
            data = exported.read()
        text = data.decode("utf-16" if data[:2] in (b"\xff\xfe", b"\xfe\xff") else "utf-8", errors="replace")
        text = text.replace("\r\n", "\n")
        if not self.ALWAYS_THERE.search(text):
            raise Failure(f"regedit's export has no Control Panel\\Desktop key: not the whole "
                          f"{hive or 'registry'} ({out})")
        return text

    def registry_key(self, work, key):
        """The values of one key of HKEY_CURRENT_USER, {name: value as .reg
        writes it}, from an export of the whole hive; None where the key is
        not there."""
        text = self.registry(work, "HKEY_CURRENT_USER")
        header = f"[{key}]\n"
        if header not in text:
            return None
        section = text[text.index(header) + len(header):].split("\n\n", 1)[0]
        return dict(re.findall(r'^"([^"]+)"=(.*)$', section, re.M))

    def restart(self, work):
        """Windows' restart (wineboot -r): what was left to delete then goes."""
        self.run_to_end(["wineboot", "-r"], work, "restart")

#!/usr/bin/python3
"""The end-to-end harness: the real program, driven and read on a real
desktop, one journey at a time.

  e2e.py list [--windows]           every "JOURNEY PLATFORM SESSION", one a line
  e2e.py needs PLATFORM             what the platform's tests need, for CMake
  e2e.py session start|stop PLATFORM DIR
                                    a platform's session (display, buses, ...)
                                    kept in DIR for the journeys that share it
  e2e.py run JOURNEY PLATFORM --program PATH --layout JSON [--session DIR] [--work DIR]
             [--keep DIR] [--setup SETUP.exe --zip ZIP] [--next-setup SETUP.exe]
             [--focus-listener uia_focus_events.exe]
                                    one journey; without --session in a
                                    session of its own, ended afterwards;
                                    status 77 where the platform cannot
                                    run it at all (it says why)
  e2e.py within PLATFORM -- COMMAND...
                                    COMMAND on the platform's display and
                                    buses, in a session of its own; its status

journeys.py holds the journeys; desktop.py names the platforms; x11.py,
wayland.py, gnome.py, kde.py, wine.py and wine10.py are the platforms. A failing journey keeps its
pictures and the program's output in its work folder, or copies them to
the --keep folder (CTest's: e2e-failed/JOURNEY.PLATFORM in the build
folder), and names them.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True          # nothing written into the sources

import layout                                 # noqa: E402
from desktop import NotOffered, Variant        # noqa: E402
from gnome import Gnome                        # noqa: E402
from journeys import JOURNEYS, RELEASE_ONLY    # noqa: E402
from kde import KDE                            # noqa: E402
from picture import to_png                     # noqa: E402
from session import Failure, Session           # noqa: E402
from ui import UI                              # noqa: E402
from wayland import Wayland                    # noqa: E402
from wine import Wine                          # noqa: E402
from wine10 import Wine10                      # noqa: E402
from x11 import X11, Mutter                    # noqa: E402

# The exit status of a journey the platform could not take to its end
# (desktop.NotOffered outside the steps that allow it): CTest's
# SKIP_RETURN_CODE.
NOT_CHECKED = 77

DESKTOPS = {"x11": X11, "mutter": Mutter, "wayland": Wayland, "gnome": Gnome, "kde": KDE, "wine": Wine, "wine10": Wine10}


def platform_class(variant):
    try:
        return DESKTOPS[variant.desktop]
    except KeyError:
        raise SystemExit(f"e2e.py: no desktop {variant.desktop!r}; there are {sorted(DESKTOPS)}") from None


def session_name(platform):
    """The session the platform runs in (desktop.Platform.session_name)."""
    variant = Variant.parse(platform)
    return platform_class(variant).session_name(variant)


def make_platform(session, variant):
    platform = platform_class(variant)(session, variant)
    session.user = platform.user
    return platform


def start_session(name, folder):
    variant = Variant.parse(name)
    session = Session(folder, session_name(name))
    platform = make_platform(session, variant)
    session.create()
    try:
        platform.start()
    except BaseException:
        session.stop()
        raise
    session.save()
    return session


def command_list(args):
    """Grouped by session, so that each session's journeys run together;
    each line names the session too."""
    pairs = [(name, platform) for name, (_, platforms) in JOURNEYS.items() for platform in platforms
             if platform_class(Variant.parse(platform)).windows_program == args.windows and name not in RELEASE_ONLY]
    sessions = list(dict.fromkeys(session_name(platform) for _, platform in pairs))
    for name, platform in sorted(pairs, key=lambda pair: sessions.index(session_name(pair[1]))):
        print(name, platform, session_name(platform))


def command_needs(args):
    variant = Variant.parse(args.platform)
    programs, modules, files = platform_class(variant).needs(variant)
    print(",".join(programs))
    print(",".join(modules))
    print(",".join(files))


def command_session(args):
    if args.action == "start":
        session = start_session(args.platform, args.dir)
        print(f"session {session.platform} in {session.folder}: {session.env.get('DISPLAY') or ''}"
              f"{session.env.get('WAYLAND_DISPLAY') or ''}")
    else:
        if not Session.saved(args.dir):
            print(f"no session in {args.dir}: its start failed or never ran; nothing to stop")
            return
        session = Session.load(args.dir)
        session.stop()
        shutil.rmtree(args.dir, ignore_errors=True)


def command_run(args):
    if args.journey not in JOURNEYS:
        raise SystemExit(f"e2e.py: no journey {args.journey!r}; there are {sorted(JOURNEYS)}")
    function, platforms = JOURNEYS[args.journey]
    if args.platform not in platforms:
        print(f"note: {args.journey} is not meant for {args.platform} (it runs on {', '.join(platforms)})")
    return run(function, f"{args.journey}.{args.platform}", args.platform, args.program, args.layout,
               session_folder=args.session, work=args.work, keep=args.keep,
               artefacts={"setup": args.setup, "zip": args.zip, "next_setup": args.next_setup,
                          "focus_listener": args.focus_listener}, env=dict(e.split("=", 1) for e in args.env))


def run(function, name, platform_name, program, layout_json, session_folder=None, work=None, keep=None,
        artefacts=None, env=None):
    """function(ui) on the platform, in the session kept in session_folder
    or in one of its own; PASS or FAIL with the pictures and logs that tell
    why. Returns the exit status: 0, 1, or NOT_CHECKED. (tools/screenshots.py runs its own
    functions through here too.)"""
    layout.load(layout_json)
    variant = Variant.parse(platform_name)
    own_work = work is None
    work = work or tempfile.mkdtemp(prefix=f"biorhythm-e2e-{name}-")
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o755)            # a session of another user's lives in it, or writes to it
    own = session_folder is None
    session = start_session(platform_name, os.path.join(work, "session")) if own else Session.load(session_folder)
    platform = make_platform(session, variant)
    if session.user:
        session.give(work)
    ui = UI(platform, os.path.abspath(program) if program else None, work, name, env)
    ui.artefacts = artefacts or {}
    passed, unchecked = False, None
    try:
        function(ui)
        passed = True
    except NotOffered as reason:
        # A step the journey cannot do without: what went before was
        # checked, the rest not. CTest reports it as skipped, not passed.
        unchecked = f"NOT CHECKED [{name}]: the platform cannot go on with the journey: {reason}"
        print(unchecked, file=sys.stderr)
    except Failure as failure:
        print(f"FAIL [{name}]: {failure}", file=sys.stderr)
    except Exception:  # pylint: disable=broad-except
        print(f"FAIL [{name}]: the harness broke:", file=sys.stderr)
        traceback.print_exc()
    finally:
        ui.kill()
        if own:
            session.stop()
    if keep:
        shutil.rmtree(keep, ignore_errors=True)       # an earlier run's
    if passed:
        print(f"PASS [{name}]")
    if unchecked and keep:
        # CTest shows no output of a skipped test: the reason is kept.
        os.makedirs(keep)
        with open(os.path.join(keep, "not-checked.txt"), "w", encoding="utf-8") as out:
            out.write(unchecked + "\n")
    if passed or unchecked:
        if own_work:
            shutil.rmtree(work, ignore_errors=True)
        return 0 if passed else NOT_CHECKED
    to_png(work)
    pictures = ui.pictures[-6:]
    if keep:
        # Out of a private /tmp (a chroot's is gone when its leg ends).
        shutil.copytree(work, keep, ignore=shutil.ignore_patterns("session"))
        pictures = [os.path.join(keep, os.path.relpath(path, work)) for path in pictures]
        work = keep
    print(f"[{name}] pictures and logs kept in {work}:", file=sys.stderr)
    for path in pictures:
        print(f"  picture: {path}", file=sys.stderr)
    for start in range(1, ui.starts + 1):
        log = os.path.join(work, f"program-{start}.log")
        output = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
        lines = [line for line in output.splitlines() if not line.startswith("[")]   # not Wayland's protocol log
        if lines:
            print(f"  program output ({log}):", file=sys.stderr)
            for line in lines[-30:]:
                print(f"    {line}", file=sys.stderr)
    return 1


def command_within(args):
    command = args.command_line[1:] if args.command_line[:1] == ["--"] else args.command_line
    if not command:
        raise SystemExit("e2e.py within: no command")
    folder = tempfile.mkdtemp(prefix="biorhythm-within-")
    session = start_session(args.platform, os.path.join(folder, "session"))
    env = dict(os.environ)
    for name in ("WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    env.update({k: v for k, v in session.env.items()
                if k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY")})
    try:
        return subprocess.run(command, env=env, check=False).returncode
    finally:
        session.stop()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    listing = commands.add_parser("list")
    listing.add_argument("--windows", action="store_true", help="the Windows program's platforms")
    needs = commands.add_parser("needs")
    needs.add_argument("platform")
    session = commands.add_parser("session")
    session.add_argument("action", choices=["start", "stop"])
    session.add_argument("platform")
    session.add_argument("dir")
    run = commands.add_parser("run")
    run.add_argument("journey")
    run.add_argument("platform")
    run.add_argument("--program", help="the program to start (journeys that install it start the installed one)")
    run.add_argument("--layout", required=True, help="the windows' layout as the build's layout_dump wrote it")
    run.add_argument("--session")
    run.add_argument("--work")
    run.add_argument("--keep", metavar="DIR", help="where a failed journey's pictures and logs are copied")
    run.add_argument("--setup")
    run.add_argument("--zip")
    run.add_argument("--next-setup", help="the next version's setup, for the upgrade journey")
    run.add_argument("--focus-listener", help="uia_focus_events.exe, for the reader journey under Wine 10")
    run.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                     help="for every start of the program (WINEDEBUG=+imm, QT_LOGGING_RULES=...)")
    within = commands.add_parser("within")
    within.add_argument("platform")
    within.add_argument("command_line", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    handler = {"list": command_list, "needs": command_needs, "session": command_session, "run": command_run,
               "within": command_within}
    sys.exit(handler[args.command](args) or 0)


if __name__ == "__main__":
    main()

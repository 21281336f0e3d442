#!/usr/bin/python3
"""The pictures in docs/, taken from the real program through the
end-to-end harness (tests/e2e): its platforms start and drive the program
exactly as the journeys do.

  tools/screenshots.py windows [--program BINARY] [--platform PLATFORM]
      the title window, the main window as it opens, and the chart of a
      birth on 昭和55 (1980) 5/15 at 12 o'clock for October 2005, with the
      pointer parked on an empty spot each time: docs/screenshot-title.png,
      -main.png, -chart.png; "-windows" for the Windows program (PLATFORM
      wine) and "-2x" (etc.) for a scale (x11@2)
  tools/screenshots.py desktop --platform PLATFORM
      the title window, the main window with the chart above and the
      warning box over it, each with the frame the desktop (or Qt, for it) draws
      around it: docs/screenshot-PLATFORM-title.png, -main.png,
      -warning.png (GNOME: gnome, KDE: kde; for kde,
      BIORHYTHM_E2E_KWIN_INPUT defaults to the build's e2e_kwin_input), with --suffix=-SUFFIX before ".png"
      (-debian13 for Debian 13's)
  tools/screenshots.py installer --setup SETUP.exe
      the installer's welcome, folder, progress and finish pages and the
      uninstaller's welcome, confirmation and finish pages under Wine,
      walked through with Enter: docs/screenshot-installer-*.png. The
      welcome and finish pages must show their side picture
      (assets/installer-side.bmp, uninstaller-side.bmp) pixel for pixel at
      the window's top-left corner: unscaled, crisp.

BINARY defaults to build/src/biorhythm (a BINARY ending in .exe is the
Windows build, on wine); --layout to the build's layout.json beside it.
Builds nothing; build the program first.
"""
import argparse
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.dont_write_bytecode = True          # nothing written into the sources

import e2e                                 # noqa: E402
import layout                              # noqa: E402
from desktop import require, settle        # noqa: E402
from picture import Picture                # noqa: E402
from session import Failure, wait_for, within    # noqa: E402

DOCS = os.path.join(ROOT, "docs")


def windows(ui):
    suffix = ("-windows" if ui.platform.windows_program else "") + (f"-{ui.scale:g}x" if ui.scale != 1 else "")

    def keep(window, name, empty_spot):
        ui.platform.hover(window, *ui.at(*empty_spot))
        settle(0.8)
        path = os.path.join(DOCS, f"screenshot-{name}{suffix}.png")
        ui.shoot(window, name).save(path)
        ui.log(f"wrote {path}")

    ui.launch()
    keep(ui.title, "title", (400, 600))
    main = ui.start()
    keep(main, "main", (940, 670))
    ui.press(layout.BIRTH_ERAS["昭和"])
    ui.enter("55", "5", "15", "12")
    ui.press(layout.TARGET_ERAS["西暦"])
    ui.enter("2005", "10")
    ui.decide()
    keep(main, "chart", (940, 670))
    ui.quit()


def desktop(ui):
    name = ui.platform.variant.desktop

    def keep(windows, what, spot_window, empty_spot):
        ui.platform.hover(spot_window, *ui.at(*empty_spot))
        settle(0.8)
        path = os.path.join(DOCS, f"screenshot-{name}-{what}{ui.artefacts.get('suffix') or ''}.png")
        Picture.from_ppm(ui.platform.shoot_frame(*windows)).save(path)
        ui.log(f"wrote {path}")

    ui.launch()
    keep((ui.title,), "title", ui.title, (400, 600))
    main = ui.start()
    ui.press(layout.BIRTH_ERAS["昭和"])
    ui.enter("55", "5", "15", "12")
    ui.press(layout.TARGET_ERAS["西暦"])
    ui.enter("2005", "10")
    ui.decide()
    keep((main,), "main", main, (940, 670))
    ui.quit()
    ui.start()
    ui.press(layout.BOXES[5])
    ui.keys("Return", "Return")           # the empty month committed, then 決定
    box = ui.wait_other_window("the warning box after 決定")
    keep((ui.main, box), "warning", ui.main, (940, 670))
    ui.keys("Return")
    ui.expect_exit("answering the warning box")


def installer(ui):
    wine = ui.platform
    require(wine.windows_program and ui.scale == 1, "the installer's pages are taken on wine, unscaled")
    sides = {who: Picture.from_bmp(os.path.join(ROOT, "assets", f"{who}-side.bmp"))
             for who in ("installer", "uninstaller")}

    def keep(picture, name):
        path = os.path.join(DOCS, f"screenshot-installer-{name}.png")
        picture.save(path)
        ui.log(f"wrote {path}")

    def page(window, name, what, condition, seconds=20):
        """The window's picture once it shows the page, drawn to its end."""
        wait_for_page(window, name, what, condition, seconds)
        settle(0.8)
        return shoot(window)

    def shoot(window):
        return Picture.from_ppm(wine.shoot(window), 1)

    def wait_for_page(window, name, what, condition, seconds):
        shots = []

        def taken():
            shots.append(shoot(window))
            return condition(shots[-1]) and shots[-1]
        if not within(taken, seconds, interval=0.2):
            last = shots[-1].keep(os.path.join(ui.work, f"{name}.png")) if shots else "no picture"
            raise Failure(f"{what}: not within {seconds} s: see {last}")

    def with_side(who):
        return lambda picture: picture.starts_with(sides[who])

    def without_side(who):
        return lambda picture: not picture.starts_with(sides[who])

    # The installer.
    setup = wine.start_windows_program(ui.artefacts["setup"], os.path.join(ui.work, "setup.log"))
    window = wine.window_named("バイオリズム セットアップ", "the installer")
    keep(page(window, "welcome", "the welcome page with its picture", with_side("installer")), "welcome")
    wine.keys("Return")
    folder_page = page(window, "directory", "the folder page", without_side("installer"))
    keep(folder_page, "directory")
    wine.keys("Return")
    # Files are copied for a few seconds; the finish page follows by itself.
    progress = []

    def finished():
        picture = shoot(window)
        if picture.starts_with(sides["installer"]):
            return picture
        if picture.rgb != folder_page.rgb:
            progress.append(picture)
        return None
    wait_for("the finish page after the files", finished, seconds=120, interval=0.15)
    require(progress, "no picture of the progress page between the folder page and the finish page")
    keep(progress[len(progress) // 2], "progress")
    keep(page(window, "finish", "the finish page with its picture", with_side("installer")), "finish")
    installed = os.path.join(wine.profile(), "AppData", "Local", "Programs", "Biorhythm")
    require(os.path.isfile(os.path.join(installed, "uninstall.exe")), f"no uninstall.exe in {installed}")
    wine.keys("alt+r")                         # 「バイオリズム を実行」 off: the program is not started
    settle(0.5)
    wine.keys("Return")
    wait_for("the installer's end", lambda: setup.poll() is not None, seconds=30)

    # The uninstaller: it copies itself to %TEMP% and runs the copy.
    wine.start_windows_program(os.path.join(installed, "uninstall.exe"), os.path.join(ui.work, "uninstall.log"))
    window = wine.window_named("バイオリズム アンインストール", "the uninstaller")
    keep(page(window, "uninstall-welcome", "the uninstaller's welcome page with its picture", with_side("uninstaller")),
         "uninstall-welcome")
    wine.keys("Return")
    keep(page(window, "uninstall-confirm", "the confirmation page", without_side("uninstaller")), "uninstall-confirm")
    wine.keys("Return")
    keep(page(window, "uninstall-finish", "the uninstaller's finish page with its picture", with_side("uninstaller"),
              seconds=60), "uninstall-finish")
    require(not os.path.exists(os.path.join(installed, "biorhythm.exe")), "biorhythm.exe is left after the uninstall")
    wine.keys("Return")
    wait_for("the uninstaller's window to close", lambda: not wine.windows_named("バイオリズム アンインストール"),
             seconds=30)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=["windows", "desktop", "installer"])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "src", "biorhythm"))
    parser.add_argument("--platform")
    parser.add_argument("--layout", help="the build's tests/e2e/layout.json (default: the program's build's)")
    parser.add_argument("--setup", help="the installer (installer)")
    parser.add_argument("--suffix", help="added to the pictures' names (desktop)")
    args = parser.parse_args()
    windows_program = args.program.endswith(".exe") or args.what == "installer"
    if args.what == "installer":
        require(args.setup, "installer: --setup SETUP.exe is needed")
        args.program = os.path.join(ROOT, "build-windows", "packaging", "windows", "biorhythm-1.00", "biorhythm.exe")
    platform = args.platform or ("wine" if windows_program else "x11")
    build = os.path.join(ROOT, "build-windows" if windows_program else "build")
    layout_json = args.layout or os.path.join(build, "tests", "e2e", "layout.json")
    for path in (args.program, layout_json):
        if not os.path.exists(path):
            raise SystemExit(f"error: {path} does not exist (build the program first)")
    os.environ.setdefault("BIORHYTHM_E2E_KWIN_INPUT", os.path.join(build, "tests", "e2e", "e2e_kwin_input"))
    function = {"windows": windows, "desktop": desktop, "installer": installer}[args.what]
    sys.exit(e2e.run(function, f"screenshots-{args.what}.{platform}", platform, args.program, layout_json,
                     artefacts={"setup": args.setup, "suffix": args.suffix}))


if __name__ == "__main__":
    main()

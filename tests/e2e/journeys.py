"""The journeys: what a user does with the real program, and what must then
be seen, heard or ended. Each names the platforms it runs on
(desktop.py says how the names read; x11.py, mutter in it, wayland.py and
wine.py say how each platform does what a journey asks). CTest runs each
journey on each of its platforms as a test of its own, e2e.JOURNEY.PLATFORM.
The checks they name are in chart.py, checks.py and installation.py.
"""
import os
import re
import time

import input_methods
import installation
import layout
from chart import check_focus_frame, check_worked_example_chart
from checks import (check_dialog, check_kept_composition, composing, confirmed, same_chart, shows_title_picture,
                    title_picture)
from desktop import NotOffered, require, settle
from reader import Orca
from session import Failure, wait_for, within

JOURNEYS = {}
# Journeys that need what only a release gives (two versions' setups): run
# by tools/release_check.sh, not listed for CTest.
RELEASE_ONLY = set()


def journey(*platforms, release_only=False):
    def register(function):
        JOURNEYS[function.__name__] = (function, platforms)
        if release_only:
            RELEASE_ONLY.add(function.__name__)
        return function
    return register


# ---- Start, chart, close ------------------------------------------------------

@journey("x11", "mutter", "wayland", "gnome", "kde", "wine", "wine10")
def start_exit(ui):
    """The title window shows the title picture from its top-left corner
    (no frame drawn into it); its exit icon ends the program with 0."""
    title = ui.launch()
    expect_title_picture(ui)
    ui.press(layout.EXIT, title)
    ui.expect_exit("the exit icon")


@journey("x11", "x11@1.25", "x11@1.5", "x11@2", "mutter", "wayland", "gnome", "kde", "kde@1.5", "wine", "wine@1.5", "wine10")
def chart(ui):
    """The worked example entered with its era buttons and Enter, 決定: the
    chart, its grid, curves, day numbers and title where they belong, and
    the focus on it."""
    ui.start()
    ui.enter_worked_example()
    shot = ui.decide()
    ui.where_offered(f"the chart's pixels at {ui.scale:g}x", lambda: check_chart_pixels(ui, shot))
    ui.log(f"the worked example's chart at {ui.scale:g}x: {shot.path}")
    ui.quit()


def check_chart_pixels(ui, shot):
    """The chart's pixels, where the screen shows them as the program drew
    them."""
    ui.platform.pixels_as_drawn(ui.app)
    check_worked_example_chart(shot)
    if ui.platform.shows_focus:
        check_focus_frame(shot)


@journey("x11", "mutter", "wayland", "gnome", "kde", "wine", "wine10")
def reopen(ui):
    """Closed with its icon and with the desktop's close, the main window
    comes back with 開始 as it first opened, without the chart, while the
    entries committed before stay: only the month entered again, 決定
    draws the worked example once more."""
    ui.start()
    ui.enter_worked_example()
    ui.decide()
    for by in ("icon", "desktop"):
        ui.close_main(by)
        ui.expect_focus(ui.title, "the focus back on the title window")
        main = ui.start()
        shot = ui.shoot(main, f"reopened-{by}")
        require(shot.only(50, 400, layout.NAVY), f"the reopened main window shows a chart: {shot.path}")
        ui.log(f"closed by the {by}, reopened without a chart")
    ui.press(layout.BOXES[5])
    ui.enter(layout.WORKED_EXAMPLE_TARGET[1])
    check_worked_example_chart(ui.decide("chart-again"))
    ui.log("the month entered again: the worked example's chart from the entries kept")
    ui.quit()


@journey("x11", "mutter", "wayland", "gnome", "kde", "wine", "wine10")
def input_error(ui):
    """Enter in the empty month box and on 決定: the warning box over the
    main window (and kept over it, where the desktop tells); Enter answers
    it and the program ends with 0."""
    ui.start()
    ui.press(layout.BOXES[5])
    ui.keys("Return")          # commits the empty month; 決定 appears with the focus
    ui.keys("Return")          # 決定
    box = ui.wait_other_window("the warning box after 決定")
    name = ui.platform.window_name(box)
    require(name == layout.MESSAGE_CAPTION, f"the warning box's caption is {name!r}, not {layout.MESSAGE_CAPTION!r}")
    shot = ui.shoot(box, "warning")
    check_dialog(shot)
    require(ui.app.running() and ui.main.id in {x.id for x in ui.windows()},
            "the main window or the program went before the warning was answered")
    check_over(ui, box, ui.main)
    ui.log(f"warning box {name!r}, {shot.size[0]}x{shot.size[1]}")
    ui.keys("Return")
    ui.expect_exit("answering the warning box")


@journey("x11", "mutter", "wayland", "gnome", "kde")
def frames(ui):
    """Both windows as the desktop shows them: the title window without a
    frame, the main window with its title bar, which reads nothing; neither
    can be resized or maximised; where the harness can ask the desktop for
    full screen (sway, KWin), the main window comes back from it at its
    size."""
    ui.launch()
    check_frame(ui, ui.title, "the title window", decorated=False)
    expect_title_picture(ui)
    main = ui.start()
    frame = check_frame(ui, main, "the main window", decorated=True)
    check_blank_title(ui, main, "the main window")
    ui.log(f"title window without a frame, main window {frame}")
    ui.where_offered("full screen and back", lambda: ui.platform.fullscreen(ui.app, main))
    ui.quit()


def check_blank_title(ui, window, what):
    """The window's title bar shows no text: no title, and nothing the
    desktop adds to tell windows of one title apart (KWin's "<2>")."""
    name = ui.platform.window_name(window)
    require(not name.strip(), f"{what}'s title bar reads {name!r}, not nothing")


def check_over(ui, box, main):
    """The box lies over the main window (where a release cannot place it
    there, the platform says so and checks what it can); and where the
    desktop tells, the main window is the one it keeps the box over (its
    transient parent)."""
    main = next((w for w in ui.windows() if w.id == main.id), main)
    ui.where_offered("the warning box over the main window",
                     lambda: ui.platform.expect_over(ui.app, box, main, "the warning box"))

    def parent():
        found = ui.platform.transient_for(box)
        require(found == main.id, f"the desktop keeps the warning box over "
                                  f"{found or 'no window (it has no transient parent)'}, not over the main "
                                  f"window {main.id}")
    ui.where_offered("the main window as the warning box's transient parent", parent)


def check_frame(ui, window, what, decorated):
    """The window's frame as the desktop reports it: with or without a
    title bar, and neither resizable nor maximisable (where a release
    cannot take the maximise control away, the platform says so and checks
    that pressing it leaves the window as it is)."""
    frame = ui.platform.frame(ui.app, window)
    require(frame.decorated == decorated,
            f"{what} {'has no' if decorated else 'has a'} frame with a title bar: {frame.detail}")
    ui.where_offered(f"{what} without maximise", lambda: ui.platform.expect_no_maximise(ui.app, window, frame, what))
    require(frame.fixed, f"{what} can be resized: {frame.detail}")
    return frame


# ---- Windows: the installer ---------------------------------------------------------

@journey("wine")
def installer(ui):
    """The Windows user's whole road: the installer run silently installs
    for the user alone the zip's very files, the Start-menu entries of the
    program and of its licences and the uninstaller's registration; the
    installed program draws the chart; the zip's program runs where it is
    unpacked; the uninstaller leaves nothing behind, after Windows'
    restart."""
    wine, work = ui.platform, ui.work
    before = wine.files()
    folder = wine.install(ui.artefacts["setup"], work)
    portable = installation.unpack(ui.artefacts["zip"], os.path.join(work, "unzipped"))
    installation.check_installed_files(portable, folder)
    ui.log(f"installed the zip's {len(installation.SHIPPED)} files and the uninstaller into {folder}")
    version = installation.setup_version(ui.artefacts["setup"])
    check_registered(ui, folder, version)

    # The installed program, and the one unpacked from the zip.
    journey_program = ui.program
    ui.program = os.path.join(folder, "biorhythm.exe")
    chart(ui)
    ui.program = os.path.join(portable, "biorhythm.exe")
    start_exit(ui)
    ui.program = journey_program

    check_uninstall_leaves_nothing(ui, folder, before)


@journey("wine", release_only=True)
def upgrade(ui):
    """A next version's setup run over the installed program, as a user
    upgrades: one program is left, in the same folder, with exactly the
    files that ship, one Start-menu entry of each kind and one uninstall
    entry, which names the next version; the upgraded program runs; its
    uninstaller leaves nothing behind. (tools/release_check.sh gives the
    two setups: a release's and the next version's.)"""
    wine, work = ui.platform, ui.work
    first, upgraded = ui.artefacts["setup"], ui.artefacts.get("next_setup")
    require(upgraded, "the upgrade journey needs the next version's setup (--next-setup)")
    before = wine.files()
    folder = wine.install(first, work)
    check_registered(ui, folder, installation.setup_version(first))

    again = wine.install(upgraded, work)
    require(again == folder, f"the next version went to {again}, not over the installed {folder}")
    installed, wanted = set(installation.files_in(folder)), set(installation.SHIPPED + ["uninstall.exe"])
    require(installed == wanted, f"after the upgrade the folder holds files that do not ship: {sorted(installed - wanted)}, "
                                 f"and lacks {sorted(wanted - installed)}")
    check_registered(ui, folder, installation.setup_version(upgraded))

    journey_program = ui.program
    ui.program = os.path.join(folder, "biorhythm.exe")
    start_exit(ui)
    ui.program = journey_program

    check_uninstall_leaves_nothing(ui, folder, before)


def check_registered(ui, folder, version):
    """One Start-menu entry of the program and one of its licences, and one
    uninstall entry of the program, the one of its own key, with this
    version and the installed folder's size."""
    wine, work = ui.platform, ui.work
    entries = installation.start_menu_entries(wine.start_menu())
    require(entries == sorted(installation.START_MENU_ENTRIES),
            f"the Start menu holds {entries}, expected {sorted(installation.START_MENU_ENTRIES)}")
    registry = wine.registry(work)
    registered = installation.uninstall_entries(registry)
    require(len(registered) == 1, f"Windows lists {len(registered)} programs called バイオリズム: {registered}")
    size_kb = installation.check_uninstall_key(wine.registry_key(work, installation.UNINSTALL_KEY), folder, version)
    ui.log(f"Start-menu entries {entries}; one uninstall entry: バイオリズム {version}, {size_kb} KB")


def check_uninstall_leaves_nothing(ui, folder, before):
    """The uninstaller, then Windows' restart: no file of the program on
    drive C:, no Start-menu entry, no registry entry that names it."""
    wine, work = ui.platform, ui.work
    wine.uninstall(folder, work)
    require(not os.path.exists(folder), f"the program's folder is left: {os.listdir(folder) if os.path.isdir(folder) else folder}")
    left = installation.start_menu_entries(wine.start_menu())
    require(not left, f"Start-menu entries left: {left}")
    require(wine.registry_key(work, installation.UNINSTALL_KEY) is None,
            f"the uninstaller left its key {installation.UNINSTALL_KEY}")
    named = [line for line in wine.registry(work).splitlines() if "biorhythm" in line.lower() or "バイオリズム" in line]
    require(not named, f"the registry still names the program: {named[:5]}")
    new = sorted(wine.files() - before)
    require(not new, f"files left on drive C: after the uninstall: {new[:10]}")
    ui.log("uninstalled: no file, shortcut or registry entry left")


# ---- Input methods --------------------------------------------------------------

@journey("x11+ibus", "x11+fcitx5", "gnome+ibus", "wine+fcitx5", "wine10")
def ime(ui):
    """With Japanese input on: a composition stays in its box when a click
    takes the focus elsewhere, and the box clicked gets nothing; the rest
    confirmed with Enter; every box then reads back its entry full-width,
    and the worked example typed so draws its chart, the same as typed with
    the input method off."""
    session = ui.platform.session
    ui.platform.switch_on_input_method()
    main = ui.start()
    year, month, target_year = layout.BOXES[0], layout.BOXES[1], layout.BOXES[4]

    # 1980 is composed as １９８０ until something confirms it: a click
    # into 暦月, then one on 西暦 (which focuses the target year box).
    ui.press(layout.BIRTH_ERAS["西暦"])
    type_composition(ui, "1980", year)
    ui.click(main, *month.centre)
    check_kept_composition(after_click(ui, "clicked-month"), year, month)
    ui.log("a click into 暦月: the composition stayed in 生年, 暦月 stayed empty")
    type_composition(ui, "5", month)
    ui.press(layout.TARGET_ERAS["西暦"])
    check_kept_composition(after_click(ui, "clicked-era"), month, target_year)
    ui.log("a click on 西暦: the composition stayed in 暦月, the target year stayed empty")

    # Everything committed with Enter. 生年 and 暦月 hold plain text: Enter
    # reaches the box at once. Elsewhere the first Enter confirms the
    # composition, which the user sees land in the box, and the second
    # commits the box.
    ui.click(main, *year.centre)
    ui.keys("End", "Return")
    ui.keys("End", "Return")
    retyped = 0
    for entry, box in zip(layout.WORKED_EXAMPLE_BIRTH[2:] + layout.WORKED_EXAMPLE_TARGET, layout.BOXES[2:]):
        retyped += confirm_with_enter(ui, entry, box)
        ui.keys("Return")
    with_ime = ui.decide("chart-ime")
    check_worked_example_chart(with_ime)
    entries = layout.WORKED_EXAMPLE_BIRTH + layout.WORKED_EXAMPLE_TARGET
    check_boxes_read(ui, [full_width(e) for e in entries])
    ui.log(f"every box read back full-width, and the worked example's chart; {retyped} confirmation(s) "
           f"the platform's input method lost, typed again")

    # The input method off: the same entries typed plainly give the same chart.
    input_methods.off(session)
    ui.press(layout.RECALCULATE)
    ui.type(entries[0])
    shot = ui.shoot(main, "typing-off")
    require(not composing(shot, year), f"a composition with the input method off: {shot.path}")
    ui.keys("Return")
    ui.enter(*entries[1:])
    without = ui.decide("chart-off")
    held = read_box(ui, year)
    require(held == entries[0], f"生年 holds {held!r} with the input method off, expected {entries[0]!r}")
    require(same_chart(with_ime, without), f"the chart typed with the input method off differs: {with_ime.path}, "
                                           f"{without.path}")
    ui.log("input method off: 生年 read back half-width, and the same chart")
    ui.quit()


def type_composition(ui, text, box):
    """Types the text with the input method on: a composition marked in the box."""
    ui.type(text)
    try:
        ui.wait_picture(ui.main, f"composing-{box.name}", f"a marked composition in {box.name}",
                        lambda shot: composing(shot, box))
    except Failure:
        ui.platform.explain_missing_composition(ui.app)
        raise


def after_click(ui, name):
    """The main window a while after a click, when whatever the input
    method sends late has arrived."""
    settle(1.0)
    return ui.shoot(ui.main, name)


def confirm_with_enter(ui, entry, box):
    """The entry composed in the box and confirmed with Enter; it must land
    in the box. Typed again only where the platform proves that its own
    input method lost the confirmation (wine.py); returns how often."""
    lost = 0
    while True:
        type_composition(ui, entry, box)
        why = ui.platform.confirm_composition(ui.app, "Return")
        if why and lost < TYPINGS - 1:
            lost += 1
            ui.log(f"{entry!r} confirmed in {box.name} never reached the program ({why}): typed again")
            continue
        ui.wait_picture(ui.main, f"confirmed-{box.name}", f"{entry} confirmed in {box.name}",
                        lambda shot: confirmed(shot, box), seconds=5)
        return lost


# How often one entry may be typed when each loss is provably the
# platform's own (wine.py): at the highest loss rate measured, 84 of 124
# confirmations (docs/ci.md), thirty losses of one entry in a row come about
# once in 100,000 entries (0.68 ** 30); more than that is no longer Wine's
# chance.
TYPINGS = 30


def full_width(text):
    """The digits as the input method composes them: ０ to ９."""
    return "".join(chr(ord(c) - ord("0") + ord("０")) for c in text)


def check_boxes_read(ui, expected):
    """Each of the six boxes holds its text, read through the clipboard."""
    held = [read_box(ui, box) for box in layout.BOXES]
    require(held == expected, f"the boxes hold {held}, expected {expected}")


def read_box(ui, box):
    """The text a box holds, through the clipboard: Ctrl+A, Ctrl+C in it."""
    ui.platform.set_clipboard("(nothing copied)")
    ui.click(ui.main, *box.centre)
    ui.platform.copy_all()
    return wait_for(f"the text of {box.name} on the clipboard",
                    lambda: (ui.platform.clipboard() or "(nothing copied)") != "(nothing copied)"
                    and ui.platform.clipboard(), seconds=5)


# ---- Qt's own texts -----------------------------------------------------------------

# Qt's commands of an entry box's context menu: the English source and the
# Japanese of Qt's qtbase_ja, as a menu reads them (without the mnemonic).
MENU_COMMANDS = [("Undo", "元に戻す"), ("Redo", "やり直す"), ("Cut", "切り取り"), ("Copy", "コピー"),
                 ("Paste", "貼り付け"), ("Delete", "削除"), ("Select All", "すべてを選択")]


@journey("x11")
def menu(ui):
    """In a system in English (the C locale), an entry box's context menu,
    opened with a real right click, holds Qt's commands in Japanese, read
    through AT-SPI from the item that takes the focus (Qt leaves popup
    menus out of the application's tree)."""
    from gi.repository import GLib  # pylint: disable=import-outside-toplevel
    ui.launch(env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
    main = ui.start()
    tree = ui.accessible()
    ui.press(layout.BIRTH_ERAS["西暦"])
    ui.type("1980")                       # something for the commands to act on
    items = []

    def on_focus(event):
        if event.detail1 and event.source.getRoleName() == "menu item":
            items[:] = [bare(i.name) for i in tree.children(event.source.parent) if i.getRoleName() == "menu item"]
    tree.a.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    ui.platform.click(main, *ui.at(*layout.BOXES[0].centre), button=3)
    settle(0.5)
    ui.keys("Down")
    context = GLib.MainContext.default()
    deadline = time.monotonic() + 10
    while not items and time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.05)
    tree.a.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    require(items, "no menu item took the focus within 10 s of the right click and Down")
    english = [source for source, _ in MENU_COMMANDS if source in items]
    missing = [japanese for _, japanese in MENU_COMMANDS if japanese not in items]
    require(not english and not missing, f"the context menu {items}: in English {english}, missing {missing}")
    ui.log(f"context menu in the C locale: {items}")
    ui.keys("Escape")
    ui.quit()


def bare(name):
    """A menu item's text without its shortcut and mnemonic:
    "元に戻す(U)\tCtrl+Z" reads "元に戻す"."""
    return re.sub(r"\s*\([A-Za-z]\)$", "", name.split("\t")[0].replace("&", ""))


# ---- The screen reader ------------------------------------------------------------------

# How long a focus event may take to reach a screen reader: a few hundred
# milliseconds idle and busy, 5 s once under Wine 10 with the listener
# starved of CPU (docs/windows.md).
FOCUS_WAIT = 30


@journey("x11", "wine10")
def reader(ui):
    """A screen reader, started before the program, is told the focus on
    the chart at once after 決定: with the chart's title as its name and its
    summary as its description, and no other control's focus in between;
    after 再計算, the focus on 生まれた年 and nothing of the old chart; on
    Tab, the era buttons and the boxes by their names. Where the platform
    has a screen reader's speech (Orca) and tree (AT-SPI), what it says and
    every label's and icon's name are checked too."""
    reader = ui.screen_reader()
    reader.start()
    try:
        ui.launch()
        ui.start()
        ui.enter_worked_example()
        # The last Enter moved the focus to 決定; on a busy machine the
        # screen reader may hear it late. Only what follows is the chart's.
        wait_for(f"the focus event of {layout.DECIDE.accessible}", lambda: any(
            e.name == layout.DECIDE.accessible for e in reader.focus_events()), seconds=FOCUS_WAIT)
        ui.where_offered(f"Orca saying that {layout.DECIDE.accessible} has the focus", lambda: wait_for(
            f"Orca to say that {layout.DECIDE.accessible} has the focus",
            lambda: any(s.startswith(layout.DECIDE.accessible) for s in reader.said()), seconds=15))
        focus_before, speech_before = len(reader.focus_events()), heard(reader)
        ui.decide()
        chart = check_focus_straight_to_chart(ui, reader, focus_before)
        ui.where_offered("what Orca says after 決定", lambda: check_chart_spoken(reader, speech_before))

        focus_before, speech_before = len(reader.focus_events()), heard(reader)
        ui.press(layout.RECALCULATE)
        box = wait_focus(reader, focus_before, layout.BOXES[0], "after 再計算")
        ui.where_offered("the focus event on Text1", lambda: check_control(reader, box, layout.BOXES[0]))
        ui.log(f"after 再計算 the focus came to {box}")
        ui.where_offered("what Orca says after 再計算", lambda: check_old_chart_unspoken(reader, speech_before))
        met = tab_round(ui, reader)
        check_old_chart_untold(reader, focus_before, chart)
        expected = [c.accessible for c in list(layout.BIRTH_ERAS.values()) + list(layout.TARGET_ERAS.values())
                    + layout.BOXES]
        missing = [name for name in expected if name not in [e.name for e in met]]
        require(not missing, f"on Tab the screen reader never met {missing}; it met {[str(e) for e in met]}")
        ui.log(f"on Tab: {[e.name for e in met]}")
        ui.where_offered("the labels and icons in the accessibility tree", lambda: check_accessible_names(reader))
        ui.quit()
    finally:
        reader.stop()


def heard(reader):
    """How much the screen reader has said so far, where it speaks."""
    try:
        return len(reader.said())
    except NotOffered:
        return None


def check_focus_straight_to_chart(ui, reader, before):
    """After 決定 the first focus event is the chart's: named by its title,
    described by the program's summary, on the picture area; no other
    control's focus comes first."""
    title = layout.WORKED_EXAMPLE_TITLE

    def chart_told():
        return any(e.name == title for e in reader.focus_events()[before:])
    within(chart_told, seconds=FOCUS_WAIT)
    events = reader.focus_events()[before:]
    require(chart_told(), f"the chart did not take the focus after 決定: no focus event named {title!r} within "
                          f"{FOCUS_WAIT} s; focus events since 決定: {[str(e) for e in events]}")
    first = next(i for i, e in enumerate(events) if e.name == title)
    require(first == 0, f"after 決定 the focus went to {', '.join(str(e) for e in events[:first])} before the chart")
    chart = events[0]
    require(chart.description == layout.WORKED_EXAMPLE_SUMMARY,
            f"the chart took the focus with the description {chart.description!r}, not the program's summary "
            f"{layout.WORKED_EXAMPLE_SUMMARY!r}{f' ({chart.detail})' if chart.detail else ''}")
    ui.where_offered("the chart's focus event on the picture area", lambda: check_control(reader, chart, layout.CHART))
    ui.log(f"after 決定 the focus went straight to the chart: {chart}")
    return chart


def check_control(reader, event, control):
    """The event names the control by its object name, where the platform
    tells it (UI Automation's AutomationId)."""
    require(reader.control(event) == control.name, f"the focus event {event} is not {control.name}'s")


def wait_focus(reader, before, control, when):
    """The focus event of the control since `before`."""
    def told():
        return next((e for e in reader.focus_events()[before:] if e.name == control.accessible), None)
    found = within(told, seconds=FOCUS_WAIT)
    require(found, f"{when} the focus did not come to {control.accessible!r} within {FOCUS_WAIT} s; "
                   f"focus events: {[str(e) for e in reader.focus_events()[before:]]}")
    return found


def tab_round(ui, reader):
    """Tab from 生まれた年 until the focus comes back to it: each press's
    focus event, in order."""
    met = []
    for _ in range(len(layout.BOXES) + 16):
        before = len(reader.focus_events())
        ui.keys("Tab")
        event = within(lambda: reader.focus_events()[before:], seconds=FOCUS_WAIT)
        require(event, f"no focus event within {FOCUS_WAIT} s of Tab after {met[-1] if met else '生まれた年'}")
        met.append(event[-1])
        if event[-1].name == layout.BOXES[0].accessible:
            return met
    raise Failure(f"Tab never brought the focus back to {layout.BOXES[0].accessible!r}: {[str(e) for e in met]}")


def check_old_chart_untold(reader, before, chart):
    """No focus event since 再計算 names the old chart or carries its summary."""
    old = [e for e in reader.focus_events()[before:]
           if chart.name in e.name or (chart.description and chart.description in e.description)]
    require(not old, f"after 再計算 a focus event still told of the old chart: {[str(e) for e in old]}")


def check_chart_spoken(reader, before):
    """Orca, right after 決定 (but for its echo of the Enter key): the
    chart's title with its role, then its summary; the title once."""
    expected = [f"{layout.WORKED_EXAMPLE_TITLE} chart.", layout.WORKED_EXAMPLE_SUMMARY]

    def spoken():
        return [s for s in reader.said()[before:] if s.strip() != "return"]
    within(lambda: len(spoken()) >= 2, seconds=10)     # the check below says what was heard
    require(spoken()[:2] == expected, f"after 決定 Orca said {spoken()}, expected {expected} first")
    settle(1.0)
    again = [s for s in spoken()[2:] if layout.WORKED_EXAMPLE_TITLE in s]
    require(not again, f"after 決定 Orca said the chart's title again: {spoken()}")


def check_old_chart_unspoken(reader, before):
    """Orca says nothing of the old chart after 再計算."""
    reader.said()              # where nothing speaks, no wait
    settle(2.0)
    said = reader.said()[before:]
    old = [s for s in said if layout.WORKED_EXAMPLE_TITLE in s or layout.WORKED_EXAMPLE_SUMMARY[:20] in s]
    require(not old, f"after 再計算 Orca spoke of the old chart: {old}")


def check_accessible_names(reader):
    """What the focus does not tell: every label's caption and
    description, and the press action of the icons, which take no focus."""
    tree = reader.tree()
    main = tree.window(layout.MAIN_NAME)
    for caption, description in layout.LABELS:
        require(any(label.description == description for label in tree.find_all(main, "label", caption)),
                f"no label read as {caption!r} with the description {description!r}")
    title = tree.window(layout.TITLE_NAME)
    for window, icon in ((main, layout.CLOSE), (title, layout.EXIT)):
        obj = tree.find(window, tree.button, icon.accessible)
        require(obj is not None and "focusable" not in tree.states(obj) and "Press" in tree.actions(obj),
                f"{icon.accessible}: not an unfocusable {tree.button} with a press action")


def expect_title_picture(ui):
    """The title window shows the title picture from its top-left corner."""
    picture = title_picture()
    ui.wait_picture(ui.title, "title", "the title picture at (0,0) of the title window",
                    lambda shot: shows_title_picture(shot, picture))


__all__ = ["JOURNEYS"]

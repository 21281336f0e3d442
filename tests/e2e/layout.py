"""The program's windows as the journeys know them, in layout pixels (1x):
sizes, the places of the controls they use and their accessible names,
read from the program itself. The build's layout_dump (layout_dump.cpp)
builds both windows on Qt's offscreen platform and writes them as JSON;
e2e.py loads it (--layout) before a journey runs. No place or size is
written here.

What is written here is what the journeys expect to see, and the program
does not say: colours, the message box's caption and the worked example's
entries."""
import json
from dataclasses import dataclass


@dataclass(frozen=True)
class Control:
    name: str            # the control's object name
    x: int
    y: int
    w: int
    h: int
    accessible: str      # its accessible name, as a screen reader reads it

    @property
    def centre(self):
        return self.x + self.w // 2, self.y + self.h // 2


MESSAGE_CAPTION = "バイオリズム"     # the input error's message box

# Colours.
NAVY = (0, 0, 128)
YELLOW = (255, 255, 0)
WHITE = (255, 255, 255)
GREEN = (0, 255, 0)
RED = (255, 0, 0)
COMPOSITION = (255, 236, 160)      # the tint under an input method's composition

# The worked example: born 1980-05-15 at 12:00 (西暦), charted for October
# 2005 (西暦). Its chart's title, as the program words it, and its summary,
# the chart's description, come with the layout (WORKED_EXAMPLE_TITLE,
# WORKED_EXAMPLE_SUMMARY).
WORKED_EXAMPLE_BIRTH = ("1980", "5", "15", "12")
WORKED_EXAMPLE_TARGET = ("2005", "10")

# Set by load(): TITLE_SIZE, MAIN_SIZE, TITLE_NAME, MAIN_NAME, START, EXIT,
# BIRTH_ERAS, TARGET_ERAS (by caption), BOXES (Text1..Text6), DECIDE,
# RECALCULATE, CLOSE, CHART (the picture area), LABELS ([(caption,
# description)]), WORKED_EXAMPLE_TITLE and WORKED_EXAMPLE_SUMMARY.
_LOADED = {}


def load(path):
    """Reads the layout that layout_dump wrote."""
    with open(path, encoding="utf-8") as saved:
        data = json.load(saved)
    windows = {}
    for which in ("title", "main"):
        window = data[which]
        windows[which] = {c["name"]: c for c in window["controls"]}
        _LOADED[f"{which.upper()}_SIZE"] = (window["w"], window["h"])
        _LOADED[f"{which.upper()}_NAME"] = window["accessible"]
    title, main = windows["title"], windows["main"]

    def control(window, name):
        row = window[name]
        return Control(name, row["x"], row["y"], row["w"], row["h"], row["accessible"])

    def eras(names):
        return {main[n]["caption"]: control(main, n) for n in names}
    _LOADED.update(
        START=control(title, "Command1"), EXIT=control(title, "Image1"),
        BIRTH_ERAS=eras(["Command1", "Command2", "Command3", "Command4"]),
        TARGET_ERAS=eras(["Command5", "Command6", "Command7", "Command8"]),
        BOXES=[control(main, f"Text{n}") for n in range(1, 7)],
        DECIDE=control(main, "Command9"), RECALCULATE=control(main, "Command10"), CLOSE=control(main, "Image3"),
        CHART=control(main, "Picture1"),
        LABELS=[(c["caption"], c["description"]) for c in main.values()
                if c["name"].startswith("Label") and c["caption"] and c["description"]],
        WORKED_EXAMPLE_TITLE=data["worked_example_title"], WORKED_EXAMPLE_SUMMARY=data["worked_example_summary"])


def __getattr__(name):
    try:
        return _LOADED[name]
    except KeyError:
        raise AttributeError(f"layout.{name}: not in the layout{'' if _LOADED else ' (none loaded)'}") from None

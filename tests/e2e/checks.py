"""Named checks of what a window shows, for the journeys: each takes a
picture (picture.py) and a control or window of the layout, in layout
pixels, and says whether the picture shows it. The chart's own checks are
in chart.py."""
import os

import layout
from desktop import require
from picture import Picture

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def title_picture():
    """The title picture as the program embeds it (assets/title.bmp)."""
    return Picture.from_bmp(os.path.join(ROOT, "assets", "title.bmp"))


def shows_title_picture(shot, picture):
    """The title window's client area begins with the title picture at
    (0,0): nothing drawn over or around it (its left 650 columns, where no
    control lies on it; every 7th pixel)."""
    return all(shot.colour_at(x, y) == picture.colour_at(x, y) for x in range(0, 650, 7) for y in range(0, 629, 7))


def check_dialog(shot):
    """A message box: smaller than the main window, mostly light, none of
    the main window's navy, and some dark text."""
    w, h = shot.size
    require(150 <= w < layout.MAIN_SIZE[0] and 50 <= h < layout.MAIN_SIZE[1], f"a warning box of {w}x{h}?")
    light = shot.count_where(0, 0, w, h, lambda p: min(p) > 200)
    dark = shot.count_where(0, 0, w, h, lambda p: max(p) < 80)
    require(shot.count(0, 0, w, h, layout.NAVY) == 0 and light * 2 > w * h,
            f"the warning box does not look like a dialog ({light:.0f} light of {w * h}): {shot.path}")
    require(dark >= 100, f"the warning box shows almost no text ({dark:.0f} dark pixels): {shot.path}")


def text_columns(shot, box):
    """Columns of the box's inside with dark (text) pixels: at most one,
    the caret, in an empty box."""
    return len({x for x in range(box.x + 2, box.x + box.w - 2)
                if any(max(p) < 100 for p in shot.pixels(x, box.y + 2, 1, box.h - 4))})


def composing(shot, box):
    """A composition marked in the box (the input method's tint)."""
    return shot.count(box.x, box.y, box.w, box.h, layout.COMPOSITION) > 40


def confirmed(shot, box):
    """Text in the box, no longer marked as a composition."""
    return text_columns(shot, box) >= 4 and shot.count(box.x, box.y, box.w, box.h, layout.COMPOSITION) == 0


def check_kept_composition(shot, holds, empty):
    """After a click away from a composition: it stays, confirmed, in its
    box, and the box clicked received nothing."""
    require(text_columns(shot, empty) <= 1, f"{empty.name} received text: {shot.path}")
    require(text_columns(shot, holds) >= 6, f"{holds.name} lost its text: {shot.path}")
    require(shot.count(holds.x, holds.y, holds.w, holds.h, layout.COMPOSITION) == 0,
            f"{holds.name} is still marked as composing: {shot.path}")


def same_chart(one, other):
    """The title and chart left of 再計算 (which takes the focus later)
    pixel for pixel alike, every second pixel."""
    return all(one.colour_at(x, y) == other.colour_at(x, y) for x in range(0, 800, 2) for y in range(150, 650, 2))

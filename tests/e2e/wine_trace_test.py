#!/usr/bin/python3
"""wine.classify_confirmation on traces saved from real runs of the ime
journey under Wine (traces/, each the stretch of the program's log from the
confirming Enter on, as the journey read it)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True

from wine import KEPT, LOST_BY_PROGRAM, LOST_BY_WINE, classify_confirmation  # noqa: E402

TRACES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "traces")

# Each saved trace and what it is; all from one kind of run:
#   e2e.py run ime wine+fcitx5 ... --work DIR   (the journey keeps each
#   confirmation's stretch as program-N-confirmation-M.log)
CASES = [
    # A confirmation Wine lost: the input method's end, Qt's cancel, Wine's
    # reset, the commit with no text ("nbyte = 0").
    ("wine-loss.log", LOST_BY_WINE),
    # A confirmation kept: the result handed over (updateResultStr L"１５").
    ("kept.log", KEPT),
    # The program's own cancel, with no end from the input method before
    # it: Qt committing 1980 itself on the click into 暦月 and cancelling
    # the composition (program-1.log, from the composition's last key on).
    ("program-cancel-on-click.log", LOST_BY_PROGRAM),
    # The program's reset of the input method once the target year was
    # composed in full (tests/plants/program-resets-input-method-before-
    # enter.patch): Qt's "reset", its commit and its cancel, from the
    # composition's first key on (program-1.log of that run).
    ("program-reset-before-enter.log", LOST_BY_PROGRAM),
]


def read(name):
    with open(os.path.join(TRACES, name), encoding="utf-8") as saved:
        return saved.read()


class ClassifyConfirmation(unittest.TestCase):
    def test_saved_traces(self):
        for name, expected in CASES:
            with self.subTest(trace=name):
                verdict, detail = classify_confirmation(read(name))
                self.assertEqual(verdict, expected, detail)

    def test_program_cancel_told_by_wine_trace_alone(self):
        # The program's cancel on the click, read as a run without Qt's log
        # of its input context reads it (Wine's lines alone, as in
        # wine-loss.log): no "reset" from Qt, only a cancel that no end of
        # the input method came before.
        wine_only = "".join(line for line in read("program-cancel-on-click.log").splitlines(keepends=True)
                            if not line.startswith("qt."))
        verdict, detail = classify_confirmation(wine_only)
        self.assertEqual(verdict, LOST_BY_PROGRAM, detail)


if __name__ == "__main__":
    unittest.main()

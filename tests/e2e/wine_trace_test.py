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
]


class ClassifyConfirmation(unittest.TestCase):
    def test_saved_traces(self):
        for name, expected in CASES:
            with self.subTest(trace=name):
                with open(os.path.join(TRACES, name), encoding="utf-8") as saved:
                    verdict, detail = classify_confirmation(saved.read())
                self.assertEqual(verdict, expected, detail)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/python3
"""Writes lunar_1902_2047.txt, the reference the lunar calendar test reads.

The reference comes from python3-lunardate (Debian), which carries a month table of its own and
shares no code with the library the program uses. Each line is one lunar month: the Gregorian
date of its first day, its lunar year, its month number and "L" for a leap month or "-" for an
ordinary one. The first line is the month that holds 1902-01-01, the last is the first month that
starts after 2047-12-31, so that every day of 1902-2047 lies between two lines and every month's
length is known.

Run from the top folder (Debian's own python, where python3-lunardate lives):
    /usr/bin/python3 tests/maintenance/data/make_lunar_reference.py \
        > tests/maintenance/data/lunar_1902_2047.txt
"""
import datetime
import sys

from lunardate import LunarDate

FIRST = datetime.date(1902, 1, 1)
LAST = datetime.date(2047, 12, 31)


def main():
    lines = []
    day = FIRST - datetime.timedelta(days=LunarDate.fromSolarDate(1902, 1, 1).day - 1)
    while True:
        lunar = LunarDate.fromSolarDate(day.year, day.month, day.day)
        assert lunar.day == 1, day
        lines.append("%04d%02d%02d %d %d %s" % (day.year, day.month, day.day, lunar.year,
                                                lunar.month, "L" if lunar.isLeapMonth else "-"))
        if day > LAST:
            break
        # The next month starts 29 or 30 days later.
        day += datetime.timedelta(days=29)
        if LunarDate.fromSolarDate(day.year, day.month, day.day).day != 1:
            day += datetime.timedelta(days=1)
    sys.stdout.write("# lunar month starts for 1902-2047, made by make_lunar_reference.py\n")
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Reference values for the calendar tool's date arithmetic, from Python's
own calendar routines and dateutil, written into the directory given as the
first argument (with a second argument "years" only leap.bin and
easter.txt):

days.bin     one record per day from 1 January 1 to 31 December 9999 in
             the historical calendar (Julian up to 4 October 1582, Gregorian
             from 15 October 1582), as four arrays one after the other, each
             of the day count's length: the running day number (int32, 1 = 1
             January 1), the weekday (byte, 0 = Sunday), the week number
             with Monday weeks and with Sunday weeks (bytes; a week belongs
             to the year of its Thursday)
leap.bin     one byte per year 1 to 65535: 1 for a leap year
easter.txt   "year julian orthodox western" per year 326 to 4099, each date
             as month * 256 + day, 0 where the reckoning does not apply
             (orthodox and western before 1583)

Gregorian days take their numbers from date.toordinal, their weekdays from
date.weekday and their Monday weeks from date.isocalendar; Julian days take
theirs from the Julian day number formula below. The weeks of a Thursday in
1582 or earlier are counted on the historical year (1582 has 355 days).
"""

import array
import calendar
import datetime
import os
import sys

from dateutil import easter

REFORM_JDN = 2299161          # 15 October 1582, the first Gregorian day
ORDINAL_TO_JDN = 1721425      # date.toordinal() + this = Julian day number
FIRST_JDN = 1721424           # 1 January 1 of the Julian calendar


def julian_jdn(y, m, d):
    a = (14 - m) // 12
    y2 = y + 4800 - a
    m2 = m + 12 * a - 3
    return d + (153 * m2 + 2) // 5 + 365 * y2 + y2 // 4 - 32083


def julian_date(j):
    c = j + 32082
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    day = e - (153 * m + 2) // 5 + 1
    month = m + 3 - 12 * (m // 10)
    return d - 4800 + m // 10, month, day


def historical_year(j):
    if j >= REFORM_JDN:
        return datetime.date.fromordinal(j - ORDINAL_TO_JDN).year
    return julian_date(j)[0]


def year_start(y):
    if y > 1582:
        return datetime.date(y, 1, 1).toordinal() + ORDINAL_TO_JDN
    return julian_jdn(y, 1, 1)


def week_by_jdn(j, sunday_weeks):
    w = (j + 1) % 7
    if w == 0 and not sunday_weeks:
        w = 7
    thursday = j + 4 - w
    return (thursday - year_start(historical_year(thursday))) // 7 + 1


def write_days(out):
    numbers = array.array('i')
    weekdays = array.array('B')
    monday_weeks = array.array('B')
    sunday_weeks = array.array('B')
    assert julian_jdn(1, 1, 1) == FIRST_JDN
    assert julian_jdn(1582, 10, 4) + 1 == REFORM_JDN
    for j in range(FIRST_JDN, REFORM_JDN):
        numbers.append(j - FIRST_JDN + 1)
        weekdays.append((j + 1) % 7)
        monday_weeks.append(week_by_jdn(j, False))
        sunday_weeks.append(week_by_jdn(j, True))
    day = datetime.date(1582, 10, 15)
    last = datetime.date(9999, 12, 31)
    one = datetime.timedelta(days=1)
    while True:
        j = day.toordinal() + ORDINAL_TO_JDN
        numbers.append(j - FIRST_JDN + 1)
        sunday_first = (day.weekday() + 1) % 7
        weekdays.append(sunday_first)
        monday_thursday = day + datetime.timedelta(days=3 - day.weekday())
        if monday_thursday.year > 1582:
            monday_weeks.append(day.isocalendar()[1])
        else:
            monday_weeks.append(week_by_jdn(j, False))
        sunday_thursday = day + datetime.timedelta(days=4 - sunday_first)
        if sunday_thursday.year > 1582:
            sunday_weeks.append((sunday_thursday.timetuple().tm_yday - 1) // 7 + 1)
        else:
            sunday_weeks.append(week_by_jdn(j, True))
        if day == last:
            break
        day += one
    with open(os.path.join(out, 'days.bin'), 'wb') as f:
        for a in (numbers, weekdays, monday_weeks, sunday_weeks):
            a.tofile(f)


def write_years(out):
    leap = bytes(1 if (y % 4 == 0 if y <= 1582 else calendar.isleap(y)) else 0 for y in range(1, 65536))
    with open(os.path.join(out, 'leap.bin'), 'wb') as f:
        f.write(leap)

    def packed(d):
        return d.month * 256 + d.day

    with open(os.path.join(out, 'easter.txt'), 'w') as f:
        for y in range(326, 4100):
            julian = packed(easter.easter(y, easter.EASTER_JULIAN))
            orthodox = packed(easter.easter(y, easter.EASTER_ORTHODOX)) if y > 1582 else 0
            western = packed(easter.easter(y, easter.EASTER_WESTERN)) if y > 1582 else 0
            f.write(f'{y} {julian} {orthodox} {western}\n')


if len(sys.argv) < 3 or sys.argv[2] != 'years':
    write_days(sys.argv[1])
write_years(sys.argv[1])

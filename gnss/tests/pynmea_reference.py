#!/usr/bin/python3
"""Decodes receiver captures with pynmea2, the independent reference.

For each capture named on the command line: the lines that are not '#'
header comments (with the capture's delay cookie removed, as its header
declares it) are numbered from 0; for every line that pynmea2 parses with a
valid checksum, one tab-separated line per decoded field is written:

    <capture name> <line number> <key> <value>

Keys name what the receiver component stores (time, lat, alt, sat:GP:12 ...);
values are pynmea2's own reading. Empty fields are left out.
"""
import os
import sys

import pynmea2


def capture_lines(path):
    with open(path, 'rb') as f:
        text = f.read().decode('latin-1')
    lines = text.split('\n')
    cookie = None
    for line in lines:
        if line.startswith('# Delay-Cookie:'):
            cookie = line.split(':', 1)[1].strip().split()[0]
    out = []
    for line in lines:
        line = line.rstrip('\r')
        if line.startswith('#') or not line.strip():
            continue
        if cookie:
            line = line.replace(cookie, '')
        out.append(line)
    return out


def num(value):
    return repr(float(value))


def time_text(t):
    return '%d:%d:%d.%d' % (t.hour, t.minute, t.second, t.microsecond // 1000)


def fields(msg):
    """(key, value) pairs of the fields both decoders read."""
    t = msg.sentence_type
    out = []

    def add(key, raw, convert=num):
        if raw not in (None, ''):
            out.append((key, convert(raw)))

    def add_position(lat_text, lon_text):
        # pynmea2 takes two degree digits of latitude and three of longitude.
        if lat_text and msg.lat_dir and len(lat_text.split('.')[0]) == 4:
            out.append(('lat', num(msg.latitude)))
        if lon_text and msg.lon_dir and len(lon_text.split('.')[0]) == 5:
            out.append(('lon', num(msg.longitude)))

    if t in ('GGA', 'GNS'):
        if msg.timestamp is not None:
            out.append(('time', time_text(msg.timestamp)))
        add_position(msg.lat, msg.lon)
        if t == 'GGA':
            add('fix', msg.gps_qual, lambda v: str(int(v)))
            add('sats', msg.num_sats, lambda v: str(int(v)))
            add('hdop', msg.horizontal_dil)
        else:
            add('sats', msg.num_sats, lambda v: str(int(v)))
            add('hdop', msg.hdop)
        add('alt', msg.altitude)
        add('geo', msg.geo_sep)
    elif t == 'RMC':
        if msg.timestamp is not None:
            out.append(('time', time_text(msg.timestamp)))
        out.append(('active', '1' if msg.status == 'A' else '0'))
        add_position(msg.lat, msg.lon)
        add('knots', msg.spd_over_grnd)
        add('course', msg.true_course)
        if msg.datestamp is not None:
            d = msg.datestamp
            out.append(('date', '%d.%d.%d' % (d.day, d.month, d.year % 100)))
        add('magvar', msg.mag_variation)
        # Receivers that leave out the variation's direction put the mode
        # letter there; only E and W are directions.
        if msg.mag_var_dir in ('E', 'W'):
            out.append(('magvar_dir', msg.mag_var_dir))
    elif t == 'GLL':
        add_position(msg.lat, msg.lon)
        if msg.timestamp is not None:
            out.append(('time', time_text(msg.timestamp)))
        out.append(('active', '1' if msg.status == 'A' else '0'))
    elif t == 'VTG':
        add('course', msg.true_track)
        add('magcourse', msg.mag_track)
        add('knots', msg.spd_over_grnd_kts)
        add('kmh', msg.spd_over_grnd_kmph)
    elif t == 'GSA':
        out.append(('mode1', '2' if msg.mode == 'M' else '1'))
        add('mode2', msg.mode_fix_type, lambda v: str(int(v)))
        add('pdop', msg.pdop)
        add('hdop', msg.hdop)
        add('vdop', msg.vdop)
    elif t == 'GSV':
        for i in range(1, 5):
            prn = getattr(msg, 'sv_prn_num_%d' % i, '')
            if not prn:
                continue
            # NMEA 4.10 ends the sentence with a signal identifier, which
            # pynmea2 takes for one more satellite number without values.
            if len(msg.data) <= 3 + 4 * (i - 1) + 1:
                continue
            values = [getattr(msg, '%s_%d' % (name, i), '') or '0'
                      for name in ('elevation_deg', 'azimuth', 'snr')]
            out.append(('sat:%s:%d' % (msg.talker, int(prn)),
                        ' '.join(str(int(v)) for v in values)))
    elif t == 'ZDA':
        if msg.timestamp is not None:
            out.append(('time', time_text(msg.timestamp)))
        if msg.day and msg.month and msg.year:
            out.append(('zda_date', '%d.%d.%d' % (int(msg.day), int(msg.month), int(msg.year))))
    elif t == 'HDT':
        add('heading', msg.heading)
    elif t == 'HDM':
        add('magheading', msg.heading)
    elif t == 'HDG':
        add('magheading', msg.heading)
        add('deviation', msg.deviation)
        add('dev_dir', msg.dev_dir, str)
        add('variation', msg.variation)
        add('var_dir', msg.var_dir, str)
    elif t == 'BWC':
        add('bearing', msg.true_track)
        add('magbearing', msg.mag_track)
        add('range', msg.range_next)
        out.append(('dest', msg.waypoint_name or ''))
    elif t == 'RMB':
        add('xte', msg.cross_track_error)
        add('steer', msg.cte_correction_dir, str)
        out.append(('origin', msg.origin_waypoint_id or ''))
        out.append(('dest', msg.dest_waypoint_id or ''))
        add('range', msg.dest_range)
        add('bearing', msg.dest_true_bearing)
        add('velocity', msg.dest_velocity)
    elif t == 'XTE':
        add('xte', msg.cross_track_err_dist)
        add('steer', msg.correction_dir, str)
    elif t == 'AAM':
        add('radius', msg.circle_rad)
    elif t == 'RTE':
        names = [n for n in msg.waypoint_list if n.strip()]
        if names:
            out.append(('route_tail', ','.join(names)))
    return out


def main(paths):
    for path in paths:
        name = os.path.basename(path)
        for number, line in enumerate(capture_lines(path)):
            try:
                msg = pynmea2.parse(line, check=True)
            except Exception:
                continue
            if not isinstance(msg, pynmea2.TalkerSentence):
                continue
            try:
                pairs = fields(msg)
            except (ValueError, TypeError, AttributeError):
                continue
            for key, value in pairs:
                print('%s\t%d\t%s\t%s' % (name, number, key, value))


if __name__ == '__main__':
    main(sys.argv[1:])

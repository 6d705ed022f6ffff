"""Writes the varied survey day of the processing test: data/varied_gnss.log
and data/varied_sounder.log (a GNSS log across midnight, the equator, the
prime meridian and a whole degree, with repeated times, lines of another
sentence and lines without a stamp; a sounder log with depths that round at
a half, empty depths and unstamped lines). data/varied_processed.csv is the
processed file of that day, as written before the processing was made fast.
"""
import os
import random
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
random.seed(20241215)
def stamp(ms, date="2024-03-05"):
    h, m, s, z = ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000
    return f"{date} {h:02d}{m:02d}{s:02d}{z:03d}"
gnss, snd = [], []
t0 = 23 * 3600000 + 59 * 60000 + 30000  # half a minute before midnight
t = t0
for i in range(120):
    kind = i % 12
    seg = i // 40
    if seg == 0:    # across the equator and the prime meridian
        la, lo = -0.0004 + i * 0.00002, 0.0003 - i * 0.000015
    elif seg == 1:  # across a whole degree, minutes within a rounding of 60
        la, lo = 40 + (59.9999985 + (i - 40) * 0.0000001) / 60, -(29 + (59.9999988 + (i - 40) * 0.00000009) / 60)
    else:           # anywhere
        la, lo = random.uniform(-89.9, 89.9), random.uniform(-179.9, 179.9)
    ns = "N" if la >= 0 else "S"; ew = "E" if lo >= 0 else "W"
    la, lo = abs(la), abs(lo)
    lat_deg, lon_deg = int(la), int(lo)
    lat_min, lon_min = (la - lat_deg) * 60, (lo - lon_deg) * 60
    q = random.choice([1, 2, 4, 5])
    lat = f"{lat_deg:02d}{lat_min:011.8f}"
    lon = f"{lon_deg:03d}{lon_min:012.9f}"
    date = "2024-03-05" if t < 86400000 else "2024-03-06"
    ms = t % 86400000
    line = f"{stamp(ms, date)} $GPGGA,{ms//1000:06d}.00,{lat},{ns},{lon},{ew},{q},12,0.8,{random.uniform(-5,60):.1f},M,36.1,M,,*5A"
    if kind == 5:
        line = f"$GPGGA,000000.00,{lat},{ns},{lon},{ew},{q},12,0.8,45.6,M,36.1,M,,*5A"  # no stamp
    elif kind == 7:
        line = f"{stamp(ms, date)} $GPRMC,{ms//1000:06d}.00,A,{lat},{ns},{lon},{ew}"
    elif kind == 9:
        gnss.append(line)
        # a repeated time
    gnss.append(line)
    t += random.choice([100, 100, 200, 500, 1000])
t_end = t
for i in range(240):
    ts = t0 - 300 + int((t_end - t0 + 600) * i / 240) + random.choice([0, 0, 50, 25])
    date = "2024-03-05" if ts < 86400000 else "2024-03-06"
    depth = random.choice([f"{random.uniform(0, 40):.3f}", "0.125", "2.675", "1.005", "12.5", "0.345",
                           "", "0", "7.995", "100.015"])
    line = f"{stamp(ts % 86400000, date)} $SDDPT,{depth},0.00*4A"
    if i % 37 == 11:
        line = f"$SDDPT,{depth},0.00*4A"  # no stamp: takes the time before it
    snd.append(line)
open(os.path.join(DATA, "varied_gnss.log"), "w", newline="").write("".join(l + "\r\n" for l in gnss))
open(os.path.join(DATA, "varied_sounder.log"), "w", newline="").write("".join(l + "\r\n" for l in snd))

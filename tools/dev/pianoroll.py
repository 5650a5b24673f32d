#!/usr/bin/python3

# SPDX-FileCopyrightText: The Earthguard developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Piano rolls of the generated music tracks, one PNG per track.

    /usr/bin/python3 tools/dev/pianoroll.py --sounds build/sounds --out docs/music

Time runs left to right with a line at every bar (thicker every eight bars),
pitch bottom to top with a faint line at every C. Each part has its colour:
pad, bass, accompaniment, lead, counter-melody; the drums are drawn as ticks
in a strip below, one row per drum key, their length showing the velocity.
"""
import argparse
import os

import mido
from PIL import Image, ImageDraw, ImageFont

TRACKS = ["background/intro.mid"] + ["background/level%d.mid" % i for i in range(1, 7)] + ["won/wongame.mid"]
COLOURS = {0: (90, 120, 200), 1: (60, 190, 110), 2: (220, 170, 60), 3: (240, 70, 80), 4: (200, 90, 230)}
PARTS = {0: "pad", 1: "bass", 2: "accompaniment", 3: "lead", 4: "counter-melody", 9: "drums"}
BG, GRID, GRID_STRONG, TEXT = (20, 22, 28), (40, 44, 54), (80, 86, 100), (220, 220, 225)
PX_PER_BAR, ROW, DRUM_ROW = 36, 4, 4
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def notes_of(mid):
    out, end = [], 0
    for tr in mid.tracks:
        t, on = 0, {}
        for m in tr:
            t += m.time
            if m.type == "note_on" and m.velocity > 0:
                on[(m.channel, m.note)] = (t, m.velocity)
            elif m.type in ("note_on", "note_off") and (m.channel, m.note) in on:
                s, v = on.pop((m.channel, m.note))
                out.append((s, t, m.channel, m.note, v))
        end = max(end, t)
    return out, end


def draw_roll(path, out_png, title):
    mid = mido.MidiFile(path)
    notes, end = notes_of(mid)
    bar = 4 * mid.ticks_per_beat
    bars = end // bar
    tempo = next(m.tempo for tr in mid.tracks for m in tr if m.type == "set_tempo")
    pitched = [n for n in notes if n[2] != 9]
    drum_keys = sorted({n[3] for n in notes if n[2] == 9})
    lo, hi = min(n[3] for n in pitched) - 2, max(n[3] for n in pitched) + 2
    left, top = 40, 34
    width = left + bars * PX_PER_BAR + 10
    roll_h = (hi - lo + 1) * ROW
    drums_top = top + roll_h + 8
    height = drums_top + len(drum_keys) * DRUM_ROW + 26
    img = Image.new("RGB", (width, height), BG)
    d = ImageDraw.Draw(img)
    font = ImageFont.truetype(FONT, 11)

    def x_of(tick):
        return left + tick * PX_PER_BAR / bar

    def y_of(key):
        return top + (hi - key) * ROW

    for key in range(lo, hi + 1):
        if key % 12 == 0:
            d.line([left, y_of(key) + ROW - 1, width - 10, y_of(key) + ROW - 1], fill=GRID)
            d.text((4, y_of(key) - 4), "C%d" % (key // 12 - 1), font=font, fill=TEXT)
    for b in range(bars + 1):
        d.line([x_of(b * bar), top, x_of(b * bar), drums_top + len(drum_keys) * DRUM_ROW],
               fill=GRID_STRONG if b % 8 == 0 else GRID, width=2 if b % 8 == 0 else 1)
        if b % 4 == 0 and b < bars:
            d.text((x_of(b * bar) + 2, top - 13), str(b + 1), font=font, fill=TEXT)
    for s, e, ch, key, vel in sorted(pitched, key=lambda n: (n[2] in (3, 4), n[0])):
        c = COLOURS.get(ch, (200, 200, 200))
        shade = 0.45 + 0.55 * vel / 127.0
        d.rectangle([x_of(s), y_of(key), max(x_of(s) + 1, x_of(e) - 1), y_of(key) + ROW - 2],
                    fill=tuple(int(v * shade) for v in c))
    for s, e, ch, key, vel in (n for n in notes if n[2] == 9):
        y = drums_top + drum_keys.index(key) * DRUM_ROW
        d.rectangle([x_of(s), y, x_of(s) + max(1, vel * 5 // 127), y + DRUM_ROW - 2], fill=(170, 170, 180))
    label = "%s   %.0f BPM, %d bars, %.1f s" % (title, mido.tempo2bpm(tempo), bars,
                                               mido.tick2second(end, mid.ticks_per_beat, tempo))
    d.text((left, 4), label, font=font, fill=TEXT)
    x = left
    for ch in (0, 1, 2, 3, 4, 9):
        if any(n[2] == ch for n in notes):
            d.rectangle([x, height - 16, x + 10, height - 8], fill=COLOURS.get(ch, (170, 170, 180)))
            d.text((x + 14, height - 19), PARTS[ch], font=font, fill=TEXT)
            x += 24 + int(d.textlength(PARTS[ch], font=font))
    os.makedirs(os.path.dirname(out_png) or ".", exist_ok=True)
    img.save(out_png, optimize=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sounds", required=True, help="the generated sounds folder")
    ap.add_argument("--out", required=True, help="folder that receives one PNG per track")
    args = ap.parse_args()
    for rel in TRACKS:
        name = os.path.splitext(os.path.basename(rel))[0]
        draw_roll(os.path.join(args.sounds, rel), os.path.join(args.out, name + ".png"), name)


if __name__ == "__main__":
    main()

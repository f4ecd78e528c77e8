#!/usr/bin/env python3
"""Writes the dashboard's two tunes as standard MIDI files (format 0), our
own melodies: the ring tune "orvovendalAnthem.mid" and the message tune
"Suprabhat.mid". Run from this folder; the files are kept in the repository."""

import struct


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def tune(notes, program, tempo_us, ticks=240):
    track = bytearray()
    track += var_len(0) + bytes([0xFF, 0x51, 0x03]) + tempo_us.to_bytes(3, "big")
    track += var_len(0) + bytes([0xC0, program])
    for pitch, length in notes:
        if pitch is None:  # a rest
            track += var_len(0) + bytes([0x90, 60, 0])
            track += var_len(length * ticks // 4) + bytes([0x80, 60, 0])
            continue
        track += var_len(0) + bytes([0x90, pitch, 100])
        track += var_len(length * ticks // 4) + bytes([0x80, pitch, 64])
    track += var_len(0) + bytes([0xFF, 0x2F, 0x00])
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks)
    return header + b"MTrk" + struct.pack(">I", len(track)) + bytes(track)


# Lengths in sixteenths.
ANTHEM = [(67, 4), (72, 4), (76, 4), (79, 6), (76, 2), (72, 4), (74, 4), (76, 8), (None, 4),
          (79, 4), (81, 4), (79, 4), (76, 4), (74, 4), (72, 4), (74, 8), (None, 4)]
MORNING = [(72, 2), (76, 2), (79, 2), (84, 6), (None, 2), (79, 2), (84, 4)]

with open("orvovendalAnthem.mid", "wb") as f:
    f.write(tune(ANTHEM, 11, 500000))   # vibraphone
with open("Suprabhat.mid", "wb") as f:
    f.write(tune(MORNING, 9, 400000))   # glockenspiel

#!/usr/bin/env python3
"""Writes the seed corpus of EngineStateFuzz (tests/fuzz/corpus/EngineStateFuzz).

Each seed is a program of the fuzzer's operations (see EngineStateFuzz.cpp): a sound set up
through parameters, curves and states, then audio calls. Run it again after changing the
operation layout.
"""
import os
import struct
import sys

SET_STATE, SET_DATA, SET_PARAMETER, NOTE, PROCESS, RATE, PRESSURE, STATE_ROUND_TRIP = range(8)

# Parameter ids and the data-parameter choices of the fuzzer's table.
VOLUME, CUT_OFF, EMPHASIS, ON_MOTION_RECORDER, COURBE1_DEST = 0, 26, 27, 174, 193
CURVE1, CURVE2, REMANENCE1, TOOLTIP = 0, 1, 4, 6
STATE_SIZE = 7212


def parameter(pid, value):
    return struct.pack('<BHf', SET_PARAMETER, pid, value)


def curve(which, point):
    return struct.pack('<BBH', SET_DATA, which, 1536) + struct.pack('<f', point) * 384


def note(number, velocity):
    return struct.pack('<BBB', NOTE, number, velocity)


def process(frames, inputs=0, sample=0.0, changes=()):
    out = struct.pack('<BHBfB', PROCESS, frames, inputs, sample, len(changes))
    for pid, value in changes:
        out += struct.pack('<Hf', pid, value)
    return out


def state(fill):
    return struct.pack('<BH', SET_STATE, STATE_SIZE) + struct.pack('<f', fill) * (STATE_SIZE // 4)


def seeds():
    yield 'chord', (parameter(VOLUME, 0.8) + note(48, 100) + note(55, 90) + note(64, 80) +
                    process(1024) + note(55, 0) + process(512))
    yield 'resonant-curve', (parameter(EMPHASIS, 0.9) + parameter(ON_MOTION_RECORDER, 1.0) +
                             parameter(COURBE1_DEST, 12 / 35) + curve(CURVE1, 0.5) +
                             note(60, 100) + process(2000))
    yield 'huge-curve', (parameter(ON_MOTION_RECORDER, 1.0) + parameter(COURBE1_DEST, 11 / 35) +
                         curve(CURVE1, 1e9) + curve(CURVE2, float('nan')) + note(60, 100) +
                         process(1500))
    yield 'state-of-ones', state(1.0) + note(60, 127) + process(1000)
    yield 'state-of-nans', state(float('nan')) + note(72, 60) + process(700)
    yield 'rates', (note(40, 100) + struct.pack('<BB', RATE, 3) + process(441) +
                    struct.pack('<BBf', RATE, 6, 1.0e9) + process(441) +
                    struct.pack('<BBf', RATE, 6, float('nan')) + process(441))
    yield 'input-and-changes', (note(50, 100) + process(880, 2, 0.7, [(CUT_OFF, 0.3), (27, 2.0)]) +
                                process(0, 1, float('inf'), [(CUT_OFF, float('nan'))]) +
                                struct.pack('<BBb', PRESSURE, 50, 100) + process(300))
    yield 'data-sizes', (struct.pack('<BBH', SET_DATA, REMANENCE1, 1280) + bytes(1280) +
                         struct.pack('<BBH', SET_DATA, TOOLTIP, 256) + b'x' * 256 +
                         struct.pack('<BBH', SET_DATA, CURVE1, 1535) + bytes(1535) +
                         bytes([STATE_ROUND_TRIP]) + note(60, 1) + process(100))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), 'corpus', 'EngineStateFuzz')
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()

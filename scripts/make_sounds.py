#!/usr/bin/env python3
"""Writes the game's project-made sound clips (assets/sounds/*.wav): 16-bit PCM, mono, 44.1 kHz."""

import argparse
import math
import pathlib
import struct
import wave

RATE = 44100


def tap(rate: int = RATE) -> list[float]:
    """A soft pop for every button: a sine that drops in pitch under a quick swell and decay.

    The 2 ms swell keeps the start free of a hard click; the pitch drop from 1100 Hz to 480 Hz is
    what makes it read as a pop rather than a beep. 90 ms long, peaking at half of full scale so
    that many taps overlapping on the mixer's channels do not clip.
    """
    length = 0.09
    attack = 0.002
    count = int(length * rate)
    samples = []
    phase = 0.0
    for i in range(count):
        t = i / rate
        frequency = 480.0 + 620.0 * math.exp(-t / 0.012)
        phase += 2.0 * math.pi * frequency / rate
        envelope = min(1.0, t / attack) * math.exp(-t / 0.018)
        # The last 5 ms fade to exact silence so the clip never ends on a step.
        tail = min(1.0, (length - t) / 0.005)
        samples.append(0.5 * envelope * tail * math.sin(phase))
    return samples


def write_wav(path: pathlib.Path, samples: list[float], rate: int = RATE) -> None:
    frames = b"".join(struct.pack("<h", round(max(-1.0, min(1.0, s)) * 32767)) for s in samples)
    path.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


def main() -> None:
    root = pathlib.Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", type=pathlib.Path, default=root / "assets" / "sounds",
                        help="folder to write the clips to (default: the source tree's assets/sounds)")
    args = parser.parse_args()
    write_wav(args.out / "tap.wav", tap())


if __name__ == "__main__":
    main()

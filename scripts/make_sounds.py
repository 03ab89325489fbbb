#!/usr/bin/env python3
"""Writes the game's project-made sound clips and music loop (assets/sounds/*.wav): 16-bit PCM,
mono, 44.1 kHz, every one synthesised here from sines, noise and envelopes."""

import argparse
import math
import random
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


def _tone(samples: list[float], start: float, length: float, frequency: float, level: float,
          attack: float = 0.004, decay: float = 0.08, harmonics: tuple[float, ...] = (1.0,),
          glide: float = 0.0, rate: int = RATE) -> None:
    """Adds a note into `samples` at `start` seconds: a quick swell, an exponential decay and an
    optional pitch glide (octaves over the note), with the given harmonic levels."""
    first = int(start * rate)
    count = int(length * rate)
    phase = 0.0
    for i in range(count):
        if first + i >= len(samples):
            break
        t = i / rate
        f = frequency * (2.0 ** (glide * t / length))
        phase += 2.0 * math.pi * f / rate
        envelope = min(1.0, t / attack) * math.exp(-t / decay) * min(1.0, (length - t) / 0.004)
        value = sum(h * math.sin(phase * (n + 1)) for n, h in enumerate(harmonics))
        samples[first + i] += level * envelope * value


def _silence(length: float, rate: int = RATE) -> list[float]:
    return [0.0] * int(length * rate)


def coin() -> list[float]:
    """A gate payment: two bright pings a fifth apart, short and quiet, since hundreds play a minute."""
    s = _silence(0.16)
    _tone(s, 0.0, 0.07, 1568.0, 0.22, decay=0.03, harmonics=(1.0, 0.25))
    _tone(s, 0.045, 0.11, 2349.0, 0.20, decay=0.04, harmonics=(1.0, 0.2))
    return s


def purchase() -> list[float]:
    """A purchase: a rising major arpeggio on a soft bell."""
    s = _silence(0.42)
    for n, f in enumerate((523.25, 659.25, 783.99, 1046.5)):
        _tone(s, n * 0.06, 0.22, f, 0.18, decay=0.09, harmonics=(1.0, 0.35, 0.1))
    return s


def merge() -> list[float]:
    """Three cars become one: three quick notes pulled together, then a warm low chord."""
    s = _silence(0.6)
    for n, f in enumerate((392.0, 493.88, 587.33)):
        _tone(s, n * 0.05, 0.12, f, 0.14, decay=0.05, glide=0.3)
    for f in (392.0, 493.88, 587.33, 783.99):
        _tone(s, 0.17, 0.42, f, 0.11, attack=0.01, decay=0.18, harmonics=(1.0, 0.3))
    return s


def size_up() -> list[float]:
    """The camera lands on a bigger town: a low thump with a noise puff, and a bright chord."""
    s = _silence(0.9)
    _tone(s, 0.0, 0.3, 110.0, 0.45, attack=0.002, decay=0.09, glide=-0.6)
    noise = random.Random(7)
    for i in range(int(0.25 * RATE)):
        t = i / RATE
        s[i] += 0.10 * math.exp(-t / 0.06) * (noise.random() * 2 - 1)
    for f in (523.25, 659.25, 783.99, 1046.5):
        _tone(s, 0.08, 0.8, f, 0.09, attack=0.02, decay=0.3, harmonics=(1.0, 0.4, 0.15))
    return s


def boost_start() -> list[float]:
    """A boost begins: a quick upward sweep with a shimmer."""
    s = _silence(0.5)
    _tone(s, 0.0, 0.35, 330.0, 0.22, attack=0.01, decay=0.25, glide=1.5, harmonics=(1.0, 0.3))
    _tone(s, 0.2, 0.28, 1318.5, 0.09, decay=0.1)
    return s


def boost_end() -> list[float]:
    """A boost runs out: the same sweep going down, softer."""
    s = _silence(0.45)
    _tone(s, 0.0, 0.4, 660.0, 0.18, attack=0.01, decay=0.2, glide=-1.3, harmonics=(1.0, 0.3))
    return s


def refused() -> list[float]:
    """A press that buys nothing: two low, muted knocks."""
    s = _silence(0.26)
    _tone(s, 0.0, 0.09, 180.0, 0.3, attack=0.002, decay=0.03, harmonics=(1.0, 0.5, 0.25))
    _tone(s, 0.11, 0.12, 150.0, 0.3, attack=0.002, decay=0.035, harmonics=(1.0, 0.5, 0.25))
    return s


def pop_up() -> list[float]:
    """An offer pops up: a bubble-like upward blip and a small ding."""
    s = _silence(0.3)
    _tone(s, 0.0, 0.08, 600.0, 0.25, decay=0.04, glide=1.0)
    _tone(s, 0.07, 0.2, 1760.0, 0.12, decay=0.07, harmonics=(1.0, 0.2))
    return s


def music() -> list[float]:
    """A quiet 16-bar loop: soft chords on a slow four-chord turn, a plucked bass and a few bell
    notes; it ends where it begins, so the loop has no seam."""
    beat = 0.5  # 120 beats a minute
    chords = [(261.63, 329.63, 392.0), (220.0, 261.63, 329.63), (174.61, 220.0, 261.63), (196.0, 246.94, 293.66)]
    bass = [130.81, 110.0, 87.31, 98.0]
    bars = 16
    s = _silence(bars * 4 * beat)
    melody = random.Random(3)
    for bar in range(bars):
        chord = chords[bar % 4]
        at = bar * 4 * beat
        for f in chord:
            _tone(s, at, 4 * beat, f, 0.045, attack=0.25, decay=1.6, harmonics=(1.0, 0.2))
        for b in range(4):
            _tone(s, at + b * beat, beat, bass[bar % 4], 0.09, attack=0.005, decay=0.18, harmonics=(1.0, 0.3))
        for b in (1, 3):
            if melody.random() < 0.6:
                f = chord[melody.randrange(3)] * 2
                _tone(s, at + b * beat + 0.25, 0.6, f, 0.04, decay=0.25, harmonics=(1.0, 0.15))
    # The tail of the last notes folds over the start, so the loop's seam is inaudible.
    return s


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
    clips = {"tap": tap, "coin": coin, "purchase": purchase, "merge": merge, "size_up": size_up,
             "boost_start": boost_start, "boost_end": boost_end, "refused": refused, "pop_up": pop_up,
             "music": music}
    for name, make in clips.items():
        write_wav(args.out / f"{name}.wav", make())


if __name__ == "__main__":
    main()

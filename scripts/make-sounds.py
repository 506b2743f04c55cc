#!/usr/bin/python3
"""Synthesises the game's sounds into assets/sounds/*.ogg.

Each sound is a recipe of a few tones and noise bursts with their envelopes,
rendered with numpy at 22050 Hz mono, then encoded with oggenc (Debian's
vorbis-tools). The output is deterministic: the noise comes from a fixed
seed per sound and oggenc gets a fixed stream serial, so running this again
changes only the files whose recipe changed.

Loudness is matched the simple way: every effect is scaled so that its
loudest 50 ms reach the same RMS level (EFFECT_RMS_DB), then limited to a
peak of PEAK_DB; the music loop sits lower (MUSIC_RMS_DB, over its whole
length) so the effects read over it.

Usage: scripts/make-sounds.py [OUTPUT_DIR]   (default: assets/sounds)
"""

import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 22050
EFFECT_RMS_DB = -18.0
MUSIC_RMS_DB = -27.0
PEAK_DB = -1.0


def t_of(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def env(seconds, attack, decay):
    """An exponential decay after a linear attack: amplitude over time."""
    t = t_of(seconds)
    a = np.clip(t / max(attack, 1e-4), 0.0, 1.0)
    return a * np.exp(-np.maximum(t - attack, 0.0) / decay)


def tone(freq, seconds, attack=0.005, decay=0.1, harmonics=((1, 1.0),), sweep_to=None):
    t = t_of(seconds)
    f = np.full_like(t, freq) if sweep_to is None else freq * (sweep_to / freq) ** (t / seconds)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    out = sum(w * np.sin(n * phase) for n, w in harmonics)
    return out * env(seconds, attack, decay)


def square(freq, seconds, attack=0.005, decay=0.1):
    return tone(freq, seconds, attack, decay, harmonics=((1, 1.0), (3, 1 / 3), (5, 1 / 5), (7, 1 / 7)))


def noise(seconds, seed, attack=0.005, decay=0.05, smooth=1):
    rng = np.random.RandomState(seed)
    n = rng.uniform(-1.0, 1.0, int(seconds * RATE))
    if smooth > 1:
        n = np.convolve(n, np.ones(smooth) / smooth, mode="same") * np.sqrt(smooth)
    return n * env(seconds, attack, decay)


def at(total, *parts):
    """Mixes (start_seconds, samples) parts into one sound `total` seconds long."""
    out = np.zeros(int(total * RATE))
    for start, s in parts:
        i = int(start * RATE)
        n = min(len(s), len(out) - i)
        out[i:i + n] += s[:n]
    return out


def note(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    return 440.0 * 2 ** ((names[name[0]] + 12 * (int(name[1:]) - 4)) / 12)


BELL = ((1, 1.0), (2, 0.35), (3, 0.12))

EFFECTS = {
    # A tap on the screen: a short bright click.
    "tap": lambda: at(0.08, (0, tone(1400, 0.08, 0.001, 0.012, BELL)), (0, noise(0.02, 1, 0.001, 0.004) * 0.3)),
    # The lift's effort: a low swell with breath noise.
    "lift_effort": lambda: at(0.45, (0, tone(170, 0.45, 0.12, 0.18, ((1, 1.0), (2, 0.4)), sweep_to=120)),
                              (0, noise(0.45, 2, 0.15, 0.12, smooth=12) * 0.25)),
    # The lift done: a clear ding.
    "lift_done": lambda: at(0.5, (0, tone(note("A5"), 0.5, 0.002, 0.14, BELL))),
    # One coin of the sale's count-up: two quick high tones.
    "coin": lambda: at(0.14, (0, tone(note("B6"), 0.05, 0.001, 0.02, BELL)),
                       (0.04, tone(note("E7"), 0.1, 0.001, 0.035, BELL))),
    # A purchase: a rising major arpeggio.
    "purchase": lambda: at(0.6, *[(0.07 * i, tone(note(n), 0.35, 0.003, 0.09, BELL))
                                  for i, n in enumerate(["C5", "E5", "G5", "C6"])]),
    # An upgrade: an upward sweep with a sparkle on top.
    "upgrade": lambda: at(0.5, (0, tone(400, 0.3, 0.01, 0.12, ((1, 1.0), (2, 0.3)), sweep_to=1200)),
                          (0.22, tone(note("E6"), 0.28, 0.002, 0.08, BELL))),
    # A boost begins: a short square-wave fanfare up.
    "offer_start": lambda: at(0.55, *[(0.09 * i, square(note(n), 0.25, 0.004, 0.08))
                                      for i, n in enumerate(["G4", "C5", "E5", "G5"])]),
    # A boost ends: the fanfare down, softer.
    "offer_end": lambda: at(0.5, *[(0.1 * i, square(note(n), 0.22, 0.004, 0.07) * 0.8)
                                   for i, n in enumerate(["G5", "E5", "C5"])]),
    # A pop-up opens: a quick upward pop.
    "popup_open": lambda: at(0.12, (0, tone(320, 0.12, 0.003, 0.04, sweep_to=780))),
    # A pop-up closes: the pop the other way.
    "popup_close": lambda: at(0.12, (0, tone(780, 0.12, 0.003, 0.04, sweep_to=320))),
    # The ad's countdown is over: a two-tone bell.
    "ad_end": lambda: at(0.7, (0, tone(note("E5"), 0.5, 0.002, 0.15, BELL)),
                         (0.12, tone(note("B5"), 0.55, 0.002, 0.18, BELL))),
    # Not enough money: a low detuned buzz.
    "no_money": lambda: at(0.3, (0, square(98, 0.3, 0.005, 0.15)), (0, square(104, 0.3, 0.005, 0.15) * 0.8)),
}


def music():
    """Eight bars at 120 beats a minute (16 s) of Am F C G: bass on the beats,
    a soft pad per bar, a tick on the off-beats. Every note ends inside the
    loop, so the end joins the start without a seam."""
    beat = 0.5
    bars = [["A2", "A3", "C4", "E4"], ["F2", "F3", "A3", "C4"], ["C3", "G3", "C4", "E4"], ["G2", "G3", "B3", "D4"]] * 2
    total = len(bars) * 4 * beat
    parts = []
    for b, chord in enumerate(bars):
        start = b * 4 * beat
        for i in range(4):
            parts.append((start + i * beat, tone(note(chord[0]), 0.45, 0.005, 0.16, ((1, 1.0), (2, 0.5), (3, 0.2)))))
            parts.append((start + i * beat + beat / 2, noise(0.05, 100 + b * 4 + i, 0.001, 0.01) * 0.15))
        for n in chord[1:]:
            parts.append((start, tone(note(n), 4 * beat - 0.05, 0.3, 0.9, ((1, 1.0), (2, 0.15))) * 0.22))
        # A bell melody on the chord's notes, two per bar.
        parts.append((start + beat, tone(note(chord[3][0] + "5"), 0.9, 0.004, 0.3, BELL) * 0.25))
        parts.append((start + 3 * beat, tone(note(chord[2][0] + "5"), 0.9, 0.004, 0.3, BELL) * 0.2))
    return at(total, *parts)


def db(x):
    return 10 ** (x / 20)


def peak_rms(s, window=int(0.05 * RATE)):
    sq = np.convolve(s * s, np.ones(window) / window, mode="valid") if len(s) > window else [np.mean(s * s)]
    return np.sqrt(np.max(sq))


def finish(s, rms_target, rms):
    s = s * (db(rms_target) / max(rms, 1e-9))
    peak = np.max(np.abs(s))
    if peak > db(PEAK_DB):
        s = s * (db(PEAK_DB) / peak)
    return s


def write_ogg(samples, path, serial):
    pcm = np.round(np.clip(samples, -1.0, 1.0) * 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        subprocess.run(["oggenc", "-Q", "-q", "3", "--serial", str(serial), "-o", path, wav], check=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    for serial, (name, recipe) in enumerate(sorted(EFFECTS.items()), start=1):
        s = recipe()
        write_ogg(finish(s, EFFECT_RMS_DB, peak_rms(s)), os.path.join(out_dir, name + ".ogg"), serial)
    m = music()
    write_ogg(finish(m, MUSIC_RMS_DB, np.sqrt(np.mean(m * m))), os.path.join(out_dir, "music.ogg"), 100)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Synthesises the game's sounds into assets/sounds/*.ogg.

Each sound is a recipe of a few tones and noise bursts with their envelopes,
rendered with numpy at 22050 Hz mono, then encoded with oggenc (Debian's
vorbis-tools). The output is deterministic: the noise comes from a fixed
seed per sound and oggenc gets a fixed stream serial, so running this again
changes only the files whose recipe changed.

What every sound is made to hold (tests/audio/SoundFileTest.cpp measures
the committed files the same way, so a recipe that breaks one fails):

  - it fades out: every part ends on a short raised-cosine release, and
    the sound ends in silence (its last 5 ms at least 60 dB under its
    peak), so stopping never clicks;
  - a phone's speaker keeps it: its loudness through a 350 Hz high-pass
    (a 4th-order Butterworth, standing in for a small speaker) is at most
    3 dB under its full loudness, since every low tone carries overtones;
  - the effects sound equally loud: each is scaled to EFFECT_LUFS, its
    loudest 400 ms of K-weighted loudness (ITU-R BS.1770's momentary
    loudness; a sound shorter than that is one event to the ear), and
    the music loop to MUSIC_LUFS over its whole length (gated integrated
    loudness), so that with the default music volume a minute of play
    mixes at about -17 LUFS;
  - no sample reaches above PEAK_DB.

Usage: scripts/make-sounds.py [OUTPUT_DIR]   (default: assets/sounds)
       scripts/make-sounds.py --measure [DIR]  prints each file's measures
"""

import math
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 22050
EFFECT_LUFS = -17.0
MUSIC_LUFS = -18.0
PEAK_DB = -1.5
RELEASE = 0.012   # seconds of fade at the end of every part
TAIL = 0.010      # seconds of silence at the end of every effect


# ---- Measures ------------------------------------------------------------------

def biquad(b, a, x):
    """Direct form I, one second-order section (b0 b1 b2, 1 a1 a2)."""
    y = np.empty_like(x)
    x1 = x2 = y1 = y2 = 0.0
    b0, b1, b2 = b
    a1, a2 = a[1], a[2]
    for i in range(len(x)):
        xi = x[i]
        yi = b0 * xi + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, xi, y1, yi
        y[i] = yi
    return y


def k_weighting(rate):
    """BS.1770's two stages (a high shelf, then the RLB high-pass) for any rate."""
    k = math.tan(math.pi * 1681.974450955533 / rate)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ([(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
             [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    k = math.tan(math.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    rlb = ([1.0, -2.0, 1.0], [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    return [shelf, rlb]


def speaker(rate, cutoff=350.0):
    """A 4th-order Butterworth high-pass: two sections of Q 0.5412 and 1.3066."""
    out = []
    for q in (0.5411961001461969, 1.3065629648763766):
        w = 2 * math.pi * cutoff / rate
        alpha = math.sin(w) / (2 * q)
        c = math.cos(w)
        a0 = 1 + alpha
        out.append(([(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0], [1, -2 * c / a0, (1 - alpha) / a0]))
    return out


def filtered(x, sections):
    for b, a in sections:
        x = biquad(b, a, x)
    return x


def block_power(y, rate, window, hop):
    w = int(round(window * rate))
    h = max(1, int(round(hop * rate)))
    if len(y) < w:
        y = np.concatenate([y, np.zeros(w - len(y))])
    c = np.concatenate([[0.0], np.cumsum(y * y)])
    starts = np.arange(0, len(y) - w + 1, h)
    return (c[starts + w] - c[starts]) / w


def lufs(power):
    return -0.691 + 10 * np.log10(np.maximum(power, 1e-20))


def momentary_max(x, rate=RATE):
    """The loudest 400 ms (hop 10 ms), the sound followed by silence."""
    y = filtered(np.concatenate([x, np.zeros(int(0.4 * rate))]), k_weighting(rate))
    return float(lufs(block_power(y, rate, 0.4, 0.01).max()))


def integrated(x, rate=RATE):
    """BS.1770 integrated loudness: 400 ms blocks, 75 % overlap, gated at
    -70 LUFS and then 10 LU under the blocks' mean."""
    z = block_power(filtered(x, k_weighting(rate)), rate, 0.4, 0.1)
    z = z[lufs(z) > -70]
    if len(z) == 0:
        return -70.0
    z = z[lufs(z) > lufs(z.mean()) - 10]
    return float(lufs(z.mean()))


def measures(x, rate, loop):
    loud = integrated if loop else momentary_max
    peak = np.max(np.abs(x))
    tail = np.max(np.abs(x[-int(0.005 * rate):]))
    return {"loudness": loud(x, rate), "speaker_loss": loud(x, rate) - loud(filtered(x, speaker(rate)), rate),
            "peak_db": 20 * math.log10(max(peak, 1e-12)), "tail_db": 20 * math.log10(max(tail, 1e-12) / max(peak, 1e-12))}


# ---- Parts ---------------------------------------------------------------------

def t_of(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def release(s, seconds=RELEASE):
    """A raised-cosine fade over the last `seconds`, to exactly zero."""
    n = min(len(s), int(seconds * RATE))
    if n > 0:
        s = s.copy()
        s[-n:] *= 0.5 * (1 + np.cos(np.pi * np.arange(1, n + 1) / n))
    return s


def env(seconds, attack, decay):
    """An exponential decay after a linear attack: amplitude over time."""
    t = t_of(seconds)
    a = np.clip(t / max(attack, 1e-4), 0.0, 1.0)
    return a * np.exp(-np.maximum(t - attack, 0.0) / decay)


def tone(freq, seconds, attack=0.005, decay=0.1, harmonics=((1, 1.0),), sweep_to=None):
    t = t_of(seconds)
    f = np.full_like(t, freq) if sweep_to is None else freq * (sweep_to / freq) ** (t / seconds)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    # Partials above the Nyquist limit are left out (they would fold back).
    top = np.max(f)
    out = sum(h[1] * np.sin(h[0] * phase + (h[2] if len(h) > 2 else 0.0)) for h in harmonics
              if h[0] * top < RATE / 2 * 0.95)
    return release(out * env(seconds, attack, decay))


def rich(count, tilt=1.0, fundamental=1.0):
    """Harmonics 1..count falling as 1/n**tilt (the first at `fundamental`):
    a buzzing tone whose overtones carry a low note on a small speaker. The
    partials' phases are spread (Schroeder's rule), which keeps the peaks
    low for the loudness."""
    return tuple((n, (fundamental if n == 1 else 1.0 / n ** tilt), math.pi * n * n / count)
                 for n in range(1, count + 1))


def square(freq, seconds, attack=0.005, decay=0.1):
    return tone(freq, seconds, attack, decay, harmonics=((1, 1.0), (3, 1 / 3), (5, 1 / 5), (7, 1 / 7), (9, 1 / 9)))


def noise(seconds, seed, attack=0.005, decay=0.05, smooth=1, centre=None):
    """Noise, smoothed by a moving average, or (with `centre`) band-passed
    around that frequency by a resonant two-pole filter."""
    rng = np.random.RandomState(seed)
    n = rng.uniform(-1.0, 1.0, int(seconds * RATE))
    if smooth > 1:
        n = np.convolve(n, np.ones(smooth) / smooth, mode="same") * np.sqrt(smooth)
    if centre is not None:
        w = 2 * math.pi * centre / RATE
        q = 2.0
        alpha = math.sin(w) / (2 * q)
        a0 = 1 + alpha
        n = biquad([alpha / a0, 0.0, -alpha / a0], [1, -2 * math.cos(w) / a0, (1 - alpha) / a0], n) * 2.0
    return release(n * env(seconds, attack, decay))


def at(total, *parts):
    """Mixes (start_seconds, samples) parts into one sound `total` seconds
    long; a part must end inside it."""
    out = np.zeros(int(total * RATE))
    for start, s in parts:
        i = int(start * RATE)
        assert i + len(s) <= len(out), "a part runs past the end of its sound"
        out[i:i + len(s)] += s
    return out


def note(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    return 440.0 * 2 ** ((names[name[0]] + 12 * (int(name[1:]) - 4)) / 12)


BELL = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.05))

EFFECTS = {
    # A tap on the screen: a short wooden knock with a bright click on top.
    "tap": lambda: at(0.2, (0, tone(900, 0.19, 0.002, 0.07, ((1, 1.0), (2.3, 0.5, 1.0), (3.9, 0.3, 2.0)))),
                      (0, noise(0.03, 1, 0.001, 0.006, centre=3000) * 0.3)),
    # The lift's effort: a low strained swell, its overtones and a breath.
    "lift_effort": lambda: at(0.46, (0, tone(170, 0.44, 0.12, 0.16, rich(16, 0.6, 0.5), sweep_to=125)),
                              (0, noise(0.44, 2, 0.15, 0.12, centre=1200) * 0.6)),
    # The lift done: a clear ding.
    "lift_done": lambda: at(0.5, (0, tone(note("A5"), 0.49, 0.002, 0.14, BELL))),
    # One coin of a sale: two quick high tones.
    "coin": lambda: at(0.2, (0, tone(note("B6"), 0.06, 0.001, 0.025, BELL)),
                       (0.04, tone(note("E7"), 0.15, 0.001, 0.045, BELL))),
    # A purchase: a rising major arpeggio.
    "purchase": lambda: at(0.6, *[(0.07 * i, tone(note(n), 0.35, 0.003, 0.09, BELL))
                                  for i, n in enumerate(["C5", "E5", "G5", "C6"])]),
    # An upgrade: an upward sweep with a sparkle on top.
    "upgrade": lambda: at(0.52, (0, tone(400, 0.3, 0.01, 0.12, ((1, 1.0), (2, 0.3), (3, 0.1)), sweep_to=1200)),
                          (0.22, tone(note("E6"), 0.28, 0.002, 0.08, BELL))),
    # A boost begins: a short square-wave fanfare up.
    "offer_start": lambda: at(0.56, *[(0.09 * i, square(note(n), 0.25, 0.004, 0.08))
                                      for i, n in enumerate(["G4", "C5", "E5", "G5"])]),
    # A boost ends: the fanfare down, softer.
    "offer_end": lambda: at(0.52, *[(0.1 * i, square(note(n), 0.22, 0.004, 0.07) * 0.8)
                                    for i, n in enumerate(["G5", "E5", "C5"])]),
    # A pop-up opens: a quick upward pop.
    "popup_open": lambda: at(0.2, (0, tone(420, 0.19, 0.003, 0.07, ((1, 1.0), (2, 0.3)), sweep_to=980))),
    # A pop-up closes: the pop the other way.
    "popup_close": lambda: at(0.2, (0, tone(980, 0.19, 0.003, 0.07, ((1, 1.0), (2, 0.3)), sweep_to=420))),
    # The ad's countdown is over: a two-tone bell.
    "ad_end": lambda: at(0.7, (0, tone(note("E5"), 0.5, 0.002, 0.15, BELL)),
                         (0.12, tone(note("B5"), 0.55, 0.002, 0.18, BELL))),
    # Not enough money: a low detuned buzz, its overtones carrying it.
    "no_money": lambda: at(0.4, (0, tone(110, 0.38, 0.005, 0.22, rich(20, 0.7, 0.6))),
                           (0, tone(116.5, 0.38, 0.005, 0.22, rich(20, 0.7, 0.6)) * 0.5)),
}


def music():
    """Eight bars at 120 beats a minute (16 s) of Am F C G: a plucked bass
    on the beats, a soft pad per bar, a tick on the off-beats and a bell
    melody. Every note ends inside the loop, so the end joins the start
    without a seam; the bass and the pad carry overtones above 350 Hz."""
    beat = 0.5
    bars = [["A2", "A3", "C4", "E4"], ["F2", "F3", "A3", "C4"], ["C3", "G3", "C4", "E4"], ["G2", "G3", "B3", "D4"]] * 2
    total = len(bars) * 4 * beat
    parts = []
    for b, chord in enumerate(bars):
        start = b * 4 * beat
        for i in range(4):
            parts.append((start + i * beat, tone(note(chord[0]), 0.45, 0.005, 0.14, rich(10, 0.8, 0.4))))
            parts.append((start + i * beat + beat / 2, noise(0.05, 100 + b * 4 + i, 0.001, 0.01, centre=5000) * 0.3))
        for n in chord[1:]:
            up = note(n) * 2  # the pad an octave up, clear of the speaker's cut
            parts.append((start, tone(up, 4 * beat - 0.05, 0.3, 0.9, ((1, 1.0), (2, 0.3), (3, 0.1))) * 0.12))
        # A bell melody on the chord's notes, two per bar.
        parts.append((start + beat, tone(note(chord[3][0] + "5"), 0.9, 0.004, 0.3, BELL) * 0.3))
        parts.append((start + 3 * beat, tone(note(chord[2][0] + "5"), 0.95, 0.004, 0.3, BELL) * 0.25))
    # The last notes would run past the loop: they wrap round to its start.
    out = np.zeros(int(total * RATE) * 2)
    for start, s in parts:
        i = int(start * RATE)
        out[i:i + len(s)] += s
    n = int(total * RATE)
    loop = out[:n] + out[n:]
    return loop


def db(x):
    return 10 ** (x / 20)


def finish(s, target, loudness, tail=TAIL):
    s = s * db(target - loudness)
    peak = np.max(np.abs(s))
    if peak > db(PEAK_DB):
        s = s * (db(PEAK_DB) / peak)
    return np.concatenate([s, np.zeros(int(tail * RATE))])


def write_ogg(samples, path, serial):
    pcm = np.round(np.clip(samples, -1.0, 1.0) * 32767).astype("<i2")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm.tobytes())
        subprocess.run(["oggenc", "-Q", "-q", "4", "--serial", str(serial), "-o", path, wav], check=True)


def read_ogg(path):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sound.wav")
        subprocess.run(["oggdec", "-Q", "-o", wav, path], check=True)
        with wave.open(wav) as w:
            rate, channels = w.getframerate(), w.getnchannels()
            x = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(float) / 32768.0
    return (x.reshape(-1, 2).mean(axis=1) if channels == 2 else x), rate


def measure(directory):
    for name in sorted(os.listdir(directory)):
        if name.endswith(".ogg"):
            x, rate = read_ogg(os.path.join(directory, name))
            m = measures(x, rate, loop=name == "music.ogg")
            print(f"{name:18s} loudness {m['loudness']:6.1f} LUFS  speaker loss {m['speaker_loss']:4.1f} dB  "
                  f"peak {m['peak_db']:5.1f} dBFS  last 5 ms {m['tail_db']:6.1f} dB")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    args = sys.argv[1:]
    if args and args[0] == "--measure":
        measure(args[1] if len(args) > 1 else os.path.join(root, "assets", "sounds"))
        return
    out_dir = args[0] if args else os.path.join(root, "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    for serial, (name, recipe) in enumerate(sorted(EFFECTS.items()), start=1):
        s = recipe()
        write_ogg(finish(s, EFFECT_LUFS, momentary_max(s)), os.path.join(out_dir, name + ".ogg"), serial)
    m = music()
    write_ogg(finish(m, MUSIC_LUFS, integrated(m), tail=0.0), os.path.join(out_dir, "music.ogg"), 100)


if __name__ == "__main__":
    main()

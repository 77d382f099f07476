#!/usr/bin/env python3
"""Makes the game's sounds: OGG Vorbis files, one per clip name, in --out.

Music is our own composition, written here as MIDI and played with a General
MIDI sound font by fluidsynth; effects are shaped with sox (noise, sweeps,
filters, envelopes), some over short fluidsynth phrases (chimes, drums).
Every file is mono; effects at 22050 Hz, the two music loops at 32000 Hz.
The loops are cut to a whole number of bars and the reverb tail past the
loop end is laid over its start, so they repeat without a seam.

    make_sounds.py --out build/debug/sounds [--font FILE.sf2] [NAME ...]

Needs python3, fluidsynth, a GM sound font (fluid-soundfont-gm) and sox
with Vorbis (libsox-fmt-all). Deterministic: the same tools give the same
files.
"""
import argparse
import array
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

FONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
         "/usr/share/sounds/sf2/TimGM6mb.sf2"]
FX_RATE = 22050
MUSIC_RATE = 32000

# ---------------------------------------------------------------------------
# MIDI: one track per part, 480 ticks per beat.

TPB = 480


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, channel, program=None, volume=100, pan=64, reverb=40):
        self.ch = channel
        self.events = []  # (tick, order, bytes)
        if program is not None:
            self.events.append((0, 0, bytes([0xC0 | channel, program])))
        for cc, v in ((7, volume), (10, pan), (91, reverb)):
            self.events.append((0, 0, bytes([0xB0 | channel, cc, v])))

    def note(self, beat, beats, pitch, vel=96):
        on = int(round(beat * TPB))
        off = int(round((beat + beats) * TPB)) - 1
        self.events.append((on, 2, bytes([0x90 | self.ch, pitch, vel])))
        self.events.append((max(on + 1, off), 1, bytes([0x80 | self.ch, pitch, 0])))

    def data(self):
        out, last = bytearray(), 0
        for tick, _, ev in sorted(self.events, key=lambda e: (e[0], e[1])):
            out += vlq(tick - last) + ev
            last = tick
        out += vlq(0) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(out)) + bytes(out)


def write_midi(path, bpm, tracks):
    tempo = Track(0)
    tempo.events = [(0, 0, b"\xff\x51\x03" + struct.pack(">I", int(60000000 / bpm))[1:])]
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks) + 1, TPB))
        f.write(tempo.data())
        for t in tracks:
            f.write(t.data())


# ---------------------------------------------------------------------------
# Tools


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        sys.exit("make_sounds: %s failed:\n%s" % (" ".join(cmd), r.stderr.decode(errors="replace")))


class Maker:
    def __init__(self, out, font, tmp):
        self.out, self.font, self.tmp = out, font, tmp
        self.n = 0

    def path(self, ext="wav"):
        self.n += 1
        return os.path.join(self.tmp, "t%03d.%s" % (self.n, ext))

    def render(self, bpm, tracks, rate=44100):
        """MIDI through the sound font: a stereo WAV."""
        mid, wav = self.path("mid"), self.path()
        write_midi(mid, bpm, tracks)
        run(["fluidsynth", "-ni", "-q", "-g", "0.8", "-r", str(rate), "-F", wav, self.font, mid])
        return wav

    def sox(self, inputs, effects, mix=False):
        """sox over input files (or a synth when inputs is empty)."""
        out = self.path()
        cmd = ["sox"] + (["-m"] if mix else []) + (inputs or ["-n"]) + ["-r", str(FX_RATE), "-c", "1", out] + effects
        run(cmd)
        return out

    def synth(self, seconds, *gens, effects=()):
        return self.sox([], ["synth", str(seconds)] + list(gens) + list(effects))

    def mix(self, *files, effects=()):
        if len(files) == 1:
            return self.sox(list(files), list(effects))
        # sox -m wants the same channel count and rate: bring each to mono first
        mono = [self.sox([f], []) for f in files]
        return self.sox(mono, list(effects), mix=True)

    def finish(self, name, wav, peak=-2.0, rate=FX_RATE):
        out = os.path.join(self.out, name + ".ogg")
        run(["sox", wav, "-C", "5", "-r", str(rate), "-c", "1", out, "norm", str(peak)])
        return out


# ---------------------------------------------------------------------------
# The music: A minor, Am F C G, with an intro, two verses, a bridge with an
# arpeggio and a break. Our own tune.

DRUMS = 9
KICK, SNARE, CLAP, HAT, OPEN_HAT, CRASH, RIDE, TOM_LO, TOM_HI = 36, 38, 39, 42, 46, 49, 51, 45, 48

PROGRESSION = [(57, "m"), (53, ""), (60, ""), (55, "")]  # Am F C G (roots)


def chord(root, kind):
    return [root, root + (3 if kind == "m" else 4), root + 7]


def song(bars_plan, bpm, bright):
    drums = Track(DRUMS, volume=108, reverb=30)
    bass = Track(1, program=38, volume=100, reverb=20)      # synth bass 1
    pad = Track(2, program=89, volume=70, pan=50, reverb=80)  # warm pad
    lead = Track(3, program=80 if bright else 81, volume=92, pan=72, reverb=60)  # square / saw lead
    arp = Track(4, program=98 if bright else 8, volume=74, pan=40, reverb=70)   # crystal / celesta
    # The tune over four bars (Am F C G), as (beat in the phrase, beats, MIDI
    # note), all in A minor; the answering phrase lifts its last bar.
    phrase_a = [(0, 1, 69), (1, 0.5, 72), (1.5, 0.5, 76), (2, 1.5, 74), (3.5, 0.5, 72),
                (4, 1, 72), (5, 0.5, 69), (5.5, 0.5, 72), (6, 2, 77),
                (8, 1, 76), (9, 0.5, 74), (9.5, 0.5, 72), (10, 1.5, 79), (11.5, 0.5, 76),
                (12, 1, 74), (13, 1, 71), (14, 2, 67)]
    phrase_b = phrase_a[:14] + [(12, 0.5, 74), (12.5, 0.5, 76), (13, 1, 79), (14, 2, 74)]
    beat = 0.0
    for section, bars in bars_plan:
        for b in range(bars):
            root, kind = PROGRESSION[b % 4]
            t0 = beat + b * 4
            # drums
            if section != "break":
                for q in range(4):
                    drums.note(t0 + q, 0.25, KICK if q in (0, 2) else SNARE, 110 if q in (0, 2) else 96)
                if section != "intro":
                    drums.note(t0 + 2.5, 0.25, KICK, 90)
                for e in range(8):
                    drums.note(t0 + e * 0.5, 0.25, HAT, 70 if e % 2 else 86)
                if b % 2 == 1:
                    drums.note(t0 + 3.5, 0.5, OPEN_HAT, 80)
                if b == 0 and section != "intro":
                    drums.note(t0, 1, CRASH, 100)
                if b == bars - 1 and section == "verse":
                    for k, tom in enumerate((TOM_HI, TOM_HI, TOM_LO, TOM_LO)):
                        drums.note(t0 + 3 + k * 0.25, 0.25, tom, 100)
            else:
                drums.note(t0, 0.5, KICK, 100)
                drums.note(t0 + 2, 0.5, CLAP, 90)
                for e in range(4):
                    drums.note(t0 + e, 0.25, RIDE, 70)
            # bass: eighths on the root, an octave jump and the fifth to lead on
            bass_root = root - 24
            for e in range(8):
                p = bass_root + (12 if e in (3, 7) else 0) + (7 if e == 6 else 0)
                if section == "break" and e % 2:
                    continue
                bass.note(t0 + e * 0.5, 0.45, p, 100 if e % 2 == 0 else 84)
            # pad: the chord for the whole bar
            for p in chord(root, kind):
                pad.note(t0, 4, p, 64)
            # arpeggio in the bridge (and the whole way when bright)
            if section == "bridge" or (bright and section != "break"):
                notes = chord(root + 12, kind) + [root + 24]
                for s in range(16):
                    arp.note(t0 + s * 0.25, 0.25, notes[[0, 1, 2, 3, 2, 1][s % 6]], 70)
        # the tune over the verses
        if section == "verse":
            for rep in range(bars // 4):
                ph = phrase_a if rep % 2 == 0 else phrase_b
                for pb, pl, pitch in ph:
                    lead.note(beat + rep * 16 + pb, pl * 0.95, pitch + (12 if bright else 0), 100)
        beat += bars * 4
    return beat, [drums, bass, pad, lead, arp]


def loop_music(m, name, bpm, plan, bright):
    beats, tracks = song(plan, bpm, bright)
    # one extra bar of silence so the reverb tail is rendered, then folded back
    wav = m.render(bpm, tracks)
    with wave.open(wav) as w:
        rate, ch = w.getframerate(), w.getnchannels()
        raw = w.readframes(w.getnframes())
    s = array.array("h", raw)
    mono = [(s[i] + s[i + 1]) / 2.0 for i in range(0, len(s) - 1, 2)] if ch == 2 else list(s)
    loop_n = int(round(beats * 60.0 / bpm * rate))
    mono += [0.0] * max(0, loop_n - len(mono))
    head = mono[:loop_n]
    for i, v in enumerate(mono[loop_n:]):
        head[i % loop_n] += v
    peak = max(1.0, max(abs(v) for v in head))
    out = m.path()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(array.array("h", (int(v * 30000 / peak) for v in head)).tobytes())
    return m.finish(name, out, peak=-1.0, rate=MUSIC_RATE)


# ---------------------------------------------------------------------------
# Effects


def phrase(m, program, notes, bpm=120, reverb=50, drums=False):
    """A few notes (beat, beats, pitch, velocity) on one instrument."""
    t = Track(DRUMS if drums else 0, program=None if drums else program, reverb=reverb)
    for b, l, p, v in notes:
        t.note(b, l, p, v)
    return m.render(bpm, [t])


def trimmed(m, wav, seconds, fade_out):
    return m.sox([wav], ["trim", "0", str(seconds), "fade", "0", str(seconds), str(fade_out)])


def make_effects(m, want):
    fx = {}

    def add(name, fn):
        if not want or name in want:
            fx[name] = fn

    add("audioButton", lambda: m.mix(
        trimmed(m, phrase(m, 0, [(0, 0.2, 76, 110)], drums=True, reverb=10), 0.12, 0.08),
        m.synth(0.05, "sine", "2400-1400", effects=["fade", "0", "0.05", "0.04", "gain", "-14"])))
    add("audioShowMessage", lambda: trimmed(m, phrase(m, 8, [(0, 0.3, 88, 90), (0.25, 0.8, 95, 100)], bpm=150), 0.6, 0.35))
    add("EatCoin", lambda: trimmed(m, phrase(m, 9, [(0, 0.2, 83, 110), (0.12, 0.6, 88, 120)], bpm=150, reverb=30), 0.4, 0.25))
    add("audioTapPlay", lambda: m.mix(
        trimmed(m, phrase(m, 9, [(0, 0.2, 72, 100), (0.15, 0.2, 76, 100), (0.3, 0.2, 79, 100), (0.45, 0.7, 84, 110)], bpm=160), 0.9, 0.4),
        m.synth(0.4, "pinknoise", effects=["highpass", "1200", "fade", "q", "0.25", "0.4", "0.15", "gain", "-8"])))
    add("audioSwipeMove", lambda: m.synth(0.24, "pinknoise", effects=[
        "sinc", "900-4000", "fade", "q", "0.06", "0.24", "0.17", "phaser", "0.8", "0.74", "3", "0.4", "2", "-t"]))
    add("audioSwipeUp", lambda: m.mix(
        m.synth(0.3, "pinknoise", effects=["sinc", "1500-6000", "fade", "q", "0.05", "0.3", "0.24"]),
        m.synth(0.22, "sine", "260-820", effects=["fade", "q", "0.01", "0.22", "0.15", "gain", "-9"])))
    add("audioSwipeDown", lambda: m.mix(
        m.synth(0.3, "brownnoise", effects=["sinc", "200-1400", "fade", "q", "0.04", "0.3", "0.22", "gain", "6"]),
        m.synth(0.25, "sine", "520-140", effects=["fade", "q", "0.01", "0.25", "0.2", "gain", "-8"])))
    add("audioFootstep", lambda: m.mix(
        m.synth(0.09, "brownnoise", effects=["lowpass", "500", "fade", "q", "0.004", "0.09", "0.08", "gain", "10"]),
        m.synth(0.03, "whitenoise", effects=["highpass", "3000", "fade", "q", "0.002", "0.03", "0.027", "gain", "-16"])))
    add("audioUpSkis", lambda: m.mix(
        m.synth(0.7, "sawtooth", "90-360", effects=["lowpass", "1800", "fade", "q", "0.05", "0.7", "0.3", "gain", "-6"]),
        m.synth(0.7, "pinknoise", effects=["sinc", "600-5000", "fade", "q", "0.2", "0.7", "0.4", "gain", "-4"])))
    add("audioCollider", lambda: m.mix(
        trimmed(m, phrase(m, 0, [(0, 0.5, KICK, 127), (0, 0.5, 41, 110)], drums=True, reverb=20), 0.4, 0.3),
        m.synth(0.12, "brownnoise", effects=["lowpass", "1200", "fade", "q", "0.002", "0.12", "0.1", "gain", "4"])))
    add("audioColliderDie", lambda: m.mix(
        trimmed(m, phrase(m, 0, [(0, 1, 35, 127), (0, 1.5, 57, 120), (0.05, 1, 41, 120), (0.12, 1, 43, 110)], drums=True, reverb=50), 1.3, 0.9),
        m.synth(0.7, "brownnoise", effects=["lowpass", "2500", "fade", "q", "0.003", "0.7", "0.6", "gain", "6"]),
        m.synth(0.5, "sine", "180-40", effects=["fade", "q", "0.005", "0.5", "0.4", "gain", "-2"])))
    add("audioSurprise", lambda: trimmed(m, phrase(m, 9, [(0, 0.2, 84, 100), (0.12, 0.2, 88, 100), (0.24, 0.2, 91, 105), (0.36, 0.8, 96, 115)], bpm=150), 0.95, 0.45))
    add("audioBonusText", lambda: trimmed(m, phrase(m, 61, [(0, 0.25, 67, 110), (0, 0.25, 72, 105), (0.25, 0.25, 71, 110), (0.25, 0.25, 74, 105), (0.5, 1, 72, 120), (0.5, 1, 76, 115), (0.5, 1, 79, 110)], bpm=150), 1.0, 0.5))
    add("audioOpenBox", lambda: trimmed(m, phrase(m, 10, [(i * 0.15, 0.6, p, 100) for i, p in enumerate((72, 76, 79, 84, 88))], bpm=140), 1.3, 0.6))
    add("audioEatBonusBox", lambda: trimmed(m, phrase(m, 8, [(i * 0.12, 0.5, p, 105) for i, p in enumerate((79, 83, 86, 91))], bpm=150), 0.9, 0.5))
    add("audioRocket", lambda: m.synth(1.6, "brownnoise", effects=[
        "lowpass", "1100", "tremolo", "24", "30", "fade", "q", "0.2", "1.6", "0.5", "gain", "8"]))
    add("audioCable", lambda: m.mix(
        m.synth(1.2, "sawtooth", "620", effects=["lowpass", "2500", "tremolo", "9", "60", "fade", "q", "0.05", "1.2", "0.3", "gain", "-10"]),
        m.synth(1.2, "pinknoise", effects=["sinc", "2500-4500", "fade", "q", "0.1", "1.2", "0.3", "gain", "-6"])))
    add("audioTrapoline", lambda: m.synth(0.55, "sine", "170-430", effects=[
        "tremolo", "16", "40", "fade", "q", "0.004", "0.55", "0.45"]))
    add("audioBrokenGlass", lambda: m.mix(
        trimmed(m, phrase(m, 0, [(0, 1, 81, 120), (0.02, 1, 52, 110), (0.05, 1, 80, 100)], drums=True, reverb=40), 0.9, 0.7),
        m.synth(0.8, "whitenoise", effects=["highpass", "3500", "fade", "q", "0.001", "0.8", "0.75", "gain", "-4"])))
    add("audioParReborn", lambda: m.mix(
        trimmed(m, phrase(m, 8, [(i * 0.1, 0.6, 72 + 2 * i, 95) for i in range(10)], bpm=140), 1.4, 0.6),
        m.synth(1.2, "pinknoise", effects=["sinc", "2000-8000", "fade", "q", "0.6", "1.2", "0.5", "gain", "-10"])))
    add("audioParColSkis", lambda: m.mix(
        trimmed(m, phrase(m, 0, [(0, 1, 55, 120), (0, 1, 40, 110)], drums=True, reverb=30), 0.7, 0.5),
        m.synth(0.4, "whitenoise", effects=["highpass", "2000", "fade", "q", "0.001", "0.4", "0.35", "gain", "-6"])))
    add("audioRoadBonus", None)
    add("audioBackgrond", None)

    # The chaser's siren: a two-tone wail, full at the start, bright when
    # near, dull and quieter when far.
    def siren(seconds, lowpass, gain):
        halves = []
        t = 0.0
        while t < seconds:
            halves.append(m.synth(0.35, "triangle", "960" if len(halves) % 2 == 0 else "720", effects=["gain", "-3"]))
            t += 0.35
        cat = m.sox(halves, ["trim", "0", str(seconds)])
        return m.sox([cat], ["lowpass", str(lowpass), "fade", "q", "0.08", str(seconds), "0.35", "reverb", "30", "gain", str(gain)])
    add("audioPoStart", lambda: siren(2.1, 6000, 0))
    add("audioPoNear", lambda: siren(1.4, 6000, 0))
    add("audioPoFar", lambda: siren(1.4, 900, -8))
    # A car horn and a train's three-note horn.
    add("audioHorn", lambda: m.synth(0.55, "square", "415", "square", "523", effects=[
        "remix", "-", "lowpass", "2200", "overdrive", "6", "fade", "q", "0.02", "0.55", "0.08", "gain", "-6"]))
    add("audioTrain", lambda: m.mix(
        m.synth(1.4, "sawtooth", "311", "sawtooth", "370", "sawtooth", "466", effects=[
            "remix", "-", "lowpass", "1600", "fade", "q", "0.08", "1.4", "0.3", "reverb", "40", "gain", "-8"]),
        trimmed(m, phrase(m, 0, [(i * 0.25, 0.2, 75, 90 if i % 2 else 110) for i in range(6)], bpm=120, drums=True, reverb=10), 1.4, 0.3)))
    return fx


# Peak level per clip in dB: noise-heavy, long or frequent sounds sit lower,
# so a roar or a siren does not drown the coins (their loudness, not their
# peaks, is what the ear compares).
PEAKS = {"audioRocket": -10.0, "audioHorn": -8.0, "audioPoStart": -6.0, "audioPoNear": -5.0, "audioPoFar": -12.0,
         "audioFootstep": -10.0, "audioTrapoline": -5.0, "audioCable": -6.0, "audioUpSkis": -5.0,
         "audioSwipeMove": -4.0, "audioSwipeUp": -4.0, "audioSwipeDown": -4.0, "audioCollider": -3.0}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--font")
    ap.add_argument("names", nargs="*")
    a = ap.parse_args()
    for tool in ("fluidsynth", "sox"):
        if not shutil.which(tool):
            sys.exit("make_sounds: %s is missing (apt-get install fluidsynth fluid-soundfont-gm sox libsox-fmt-all)" % tool)
    font = a.font or next((f for f in FONTS if os.path.exists(f)), None)
    if not font:
        sys.exit("make_sounds: no General MIDI sound font (apt-get install fluid-soundfont-gm)")
    os.makedirs(a.out, exist_ok=True)
    random.seed(1)
    with tempfile.TemporaryDirectory() as tmp:
        m = Maker(a.out, font, tmp)
        fx = make_effects(m, set(a.names))
        for name, fn in sorted(fx.items()):
            if fn is None:
                continue
            m.finish(name, fn(), peak=PEAKS.get(name, -2.0))
            print("wrote", name + ".ogg")
        if not a.names or "audioBackgrond" in a.names:
            loop_music(m, "audioBackgrond", 124, [("intro", 4), ("verse", 8), ("bridge", 8), ("verse", 8), ("break", 4)], False)
            print("wrote audioBackgrond.ogg")
        if not a.names or "audioRoadBonus" in a.names:
            loop_music(m, "audioRoadBonus", 140, [("verse", 8), ("bridge", 8)], True)
            print("wrote audioRoadBonus.ogg")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes the game's sounds from resources/sounds/cues.json.

Every cue is a few layers of a tiny synthesiser (sine, square, triangle, saw or noise voices
with a pitch glide, an attack, an exponential decay, a release and a sweeping one-pole
low-pass), mixed, normalised to one peak and laid one after another into a single mono sheet.
The sheet is encoded once as Ogg Vorbis (sox), so the codec's set-up header is paid for once,
and an index says where each cue starts and how long it is. Cues marked "sheet": "music" (the
long loops) go into a second sheet, music.ogg with music.json, which the page fetches after its
first frame. A "notes" layer with "transpose" plays its notes once per entry, shifted by that many
semitones: a chord progression from one figure. "notes" may hold several figures of one length,
with "figures" naming the one each entry plays: a loop's contrasting sections. The music sheet
has its own rate ("musicSampleRate").

Usage: scripts/make-sounds.py [--cues FILE] [--out DIR] [--wav-dir DIR]
  --out      where sounds.ogg, sounds.json, music.ogg and music.json go (default resources/sounds)
  --wav-dir  also writes every cue as its own .wav there, to listen to one at a time
"""
import argparse
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

# Samples per second; cues.json may ask for another rate ("sampleRate").
RATE = 22050
PEAK = 0.6
# Silence between cues: the codec's blocks overlap, so a cue must not bleed into the next.
GAP = 0.03
NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_frequency(name, shift=0):
    """'A4' is 440 Hz; '#' raises and 'b' lowers by a semitone; `shift` semitones more."""
    semitone = NOTE_NAMES[name[0].upper()]
    rest = name[1:]
    while rest and rest[0] in "#b":
        semitone += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semitone + shift + 12 * (octave + 1) - 69) / 12)


def expand(layer):
    """Turns 'notes' and 'repeat' layers into plain voices."""
    if "notes" in layer:
        step = layer["step"]
        hold = layer.get("hold", 0.9)
        voices = []
        # One figure, or several of one length with "figures" choosing one per transpose entry
        # (the sections of a loop).
        figures = layer["notes"] if layer["notes"] and isinstance(layer["notes"][0], list) else [layer["notes"]]
        if len({len(f) for f in figures}) != 1:
            sys.exit("make-sounds: a layer's figures must be of one length")
        shifts = layer.get("transpose", [0])
        order = layer.get("figures", [0] * len(shifts))
        if len(order) != len(shifts) or any(not 0 <= k < len(figures) for k in order):
            sys.exit("make-sounds: \"figures\" needs one figure index per transpose entry")
        played = [(note, shift) for shift, k in zip(shifts, order) for note in figures[k]]
        for i, (note, shift) in enumerate(played):
            if note == "-":
                continue
            voice = {k: v for k, v in layer.items() if k not in ("notes", "step", "hold", "transpose", "figures")}
            f = note_frequency(note, shift)
            voice["freq"] = [f, f]
            voice["at"] = layer.get("at", 0) + i * step
            voice["length"] = step * hold
            voices.extend(expand(voice))
        return voices
    if "repeat" in layer:
        count, every, grow = layer["repeat"]
        voices = []
        at = layer.get("at", 0)
        for _ in range(count):
            voice = {k: v for k, v in layer.items() if k != "repeat"}
            voice["at"] = at
            voices.append(voice)
            at += every
            every *= grow
        return voices
    return [layer]


def render_voice(voice, out, rng):
    wave_kind = voice.get("wave", "sine")
    start = int(voice.get("at", 0) * RATE)
    length = int(voice["length"] * RATE)
    f0, f1 = voice.get("freq", [440, 440])
    gain = voice.get("gain", 0.5)
    attack = max(1, int(voice.get("attack", 0.004) * RATE))
    release = max(1, int(voice.get("release", 0.02) * RATE))
    decay = voice.get("decay", 0)
    duty = voice.get("duty", 0.5)
    lp0, lp1 = voice.get("lowpass", [0, 0])
    vib_rate, vib_depth = voice.get("vibrato", [0, 0])
    phase = 0.0
    low = 0.0
    held = 0.0
    for i in range(length):
        t = i / RATE
        u = i / max(1, length - 1)
        f = f0 * (f1 / f0) ** u if f0 > 0 and f1 > 0 else f0
        if vib_depth:
            f *= 2 ** (vib_depth * math.sin(2 * math.pi * vib_rate * t) / 12)
        phase += f / RATE
        phase -= math.floor(phase)
        if wave_kind == "sine":
            s = math.sin(2 * math.pi * phase)
        elif wave_kind == "square":
            s = 1.0 if phase < duty else -1.0
        elif wave_kind == "triangle":
            s = 4 * abs(phase - 0.5) - 1
        elif wave_kind == "saw":
            s = 2 * phase - 1
        else:  # noise, held for one period of f so its pitch colours it
            if phase < f / RATE or f <= 0:
                held = rng.uniform(-1, 1)
            s = held
        if lp0 > 0:
            cutoff = lp0 * (lp1 / lp0) ** u if lp1 > 0 else lp0
            a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
            low += a * (s - low)
            s = low
        env = min(1.0, i / attack) * min(1.0, (length - i) / release)
        if decay:
            env *= math.exp(-decay * t)
        j = start + i
        if j < len(out):
            out[j] += s * env * gain


def render_cue(cue):
    voices = [v for layer in cue["layers"] for v in expand(layer)]
    end = max(v.get("at", 0) + v["length"] for v in voices)
    length = cue.get("length", end)
    out = [0.0] * int(length * RATE)
    rng = random.Random(cue["name"])
    for voice in voices:
        render_voice(voice, out, rng)
    peak = max(1e-9, max(abs(s) for s in out))
    return [s * PEAK / peak for s in out]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1, min(1, s)) * 32767))) for s in samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cues", default=os.path.join(root, "resources", "sounds", "cues.json"))
    parser.add_argument("--out", default=os.path.join(root, "resources", "sounds"))
    parser.add_argument("--wav-dir")
    args = parser.parse_args()
    if not shutil.which("sox"):
        sys.exit("make-sounds: sox is needed to encode the sheet (scripts/install-deps.sh installs it)")
    with open(args.cues) as f:
        params = json.load(f)
    global RATE
    os.makedirs(args.out, exist_ok=True)
    for name in ("sounds", "music"):
        # The loops play for minutes: they get a rate of their own ("musicSampleRate").
        RATE = int(params.get("sampleRate", 22050))
        if name == "music":
            RATE = int(params.get("musicSampleRate", RATE))
        cues = [c for c in params["cues"] if c.get("sheet", "sounds") == name]
        sheet = [0.0] * int(GAP * RATE)
        index = []
        for cue in cues:
            samples = render_cue(cue)
            index.append({"name": cue["name"], "start": len(sheet), "length": len(samples),
                          "loop": cue.get("loop", False), "priority": cue.get("priority", 1),
                          "volume": cue.get("volume", 1.0)})
            sheet.extend(samples)
            sheet.extend([0.0] * int(GAP * RATE))
            if args.wav_dir:
                os.makedirs(args.wav_dir, exist_ok=True)
                write_wav(os.path.join(args.wav_dir, cue["name"] + ".wav"), samples)
        write_sheet(args.out, name, sheet, index, params.get("quality", 0))


def write_sheet(out, name, sheet, index, quality):
    """NAME.ogg and its index NAME.json, each written whole or not at all."""
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sheet.wav")
        write_wav(wav, sheet)
        ogg = os.path.join(tmp, name + ".ogg")
        subprocess.run(["sox", "-R", wav, "-C", str(quality), ogg], check=True)
        shutil.copyfile(ogg, os.path.join(out, name + ".ogg.tmp"))
        os.replace(os.path.join(out, name + ".ogg.tmp"), os.path.join(out, name + ".ogg"))
    text = json.dumps({"sampleRate": RATE, "cues": index}, indent=1) + "\n"
    tmp_index = os.path.join(out, name + ".json.tmp")
    with open(tmp_index, "w") as f:
        f.write(text)
    os.replace(tmp_index, os.path.join(out, name + ".json"))
    print(f"make-sounds: {name}: {len(index)} cues, {len(sheet) / RATE:.1f} s, "
          f"{os.path.getsize(os.path.join(out, name + '.ogg'))} bytes of Ogg Vorbis")


if __name__ == "__main__":
    main()

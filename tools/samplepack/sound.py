"""The three interface sounds: synthesised here, encoded to MP3 by lame.

The samples are computed without randomness and lame is deterministic for a
given version, so the files come out the same on every run.
"""

import math
import os
import shutil
import struct
import subprocess
import tempfile
import wave

RATE = 22050


def _tone(duration, f_start, f_end, attack=0.004, volume=0.6, overtone=0.25):
    n = int(RATE * duration)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / float(RATE)
        f = f_start + (f_end - f_start) * (i / float(n))
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / attack) * math.exp(-5.0 * t / duration)
        v = math.sin(phase) + overtone * math.sin(2 * phase)
        out.append(int(max(-1.0, min(1.0, v * env * volume / (1 + overtone))) * 32767))
    return out


SOUNDS = {
    "click.mp3": lambda: _tone(0.06, 1800, 1200, attack=0.001, volume=0.5),
    "popup-open.mp3": lambda: _tone(0.18, 520, 980),
    "popup-close.mp3": lambda: _tone(0.18, 900, 480),
}


def write_all(folder):
    lame = shutil.which("lame")
    if not lame:
        raise SystemExit("gen-sample-pack: lame is not installed (scripts/install-deps installs it)")
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in SOUNDS.items():
            wav = os.path.join(tmp, name + ".wav")
            with wave.open(wav, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                samples = make()
                w.writeframes(struct.pack("<%dh" % len(samples), *samples))
            subprocess.run(
                [lame, "--silent", "--noreplaygain", "-m", "m", "-b", "48", wav, os.path.join(folder, name)],
                check=True,
            )

#!/usr/bin/env python3
# Writes the seed corpus of the WAVE fuzz target: small good files of every accepted kind, and broken ones.
import math
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "wav_fuzz")
os.makedirs(out, exist_ok=True)


def wav(tag=1, channels=1, rate=22050, bits=16, fmt_bytes=16, samples=b"\x01\x02\x03\x04\x05\x06\x07\x08",
        riff=b"RIFF", fmt_id=b"fmt ", data_id=b"data", f_field=None, d_field=None, trailer=b""):
    align = channels * (bits // 8)
    record = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    record = (record + b"\0" * max(0, fmt_bytes - 16))[:fmt_bytes]
    f = fmt_bytes if f_field is None else f_field
    d = len(samples) if d_field is None else d_field
    body = b"WAVE" + fmt_id + struct.pack("<I", f) + record + data_id + struct.pack("<I", d) + samples + trailer
    return riff + struct.pack("<I", len(body)) + body


def tone(bits, count, rate=8000, freq=440, channels=1, tag=1):
    frames = []
    for i in range(count):
        v = math.sin(2 * math.pi * freq * i / rate)
        for _ in range(channels):
            if tag == 3:
                frames.append(struct.pack("<f", v * 0.5))
            elif bits == 8:
                frames.append(struct.pack("<B", int(128 + 100 * v)))
            elif bits == 16:
                frames.append(struct.pack("<h", int(12000 * v)))
            else:
                frames.append(struct.pack("<i", int(800000000 * v)))
    return b"".join(frames)


good = wav()
files = {
    "good_pcm16_mono_fmt16": wav(samples=tone(16, 200)),
    "good_pcm16_stereo_fmt18": wav(channels=2, fmt_bytes=18, samples=tone(16, 100, channels=2)),
    "good_pcm8_mono": wav(bits=8, rate=11025, samples=tone(8, 400, rate=11025)),
    "good_pcm8_stereo": wav(bits=8, channels=2, samples=tone(8, 150, channels=2)),
    "good_pcm32": wav(bits=32, rate=44100, samples=tone(32, 100, rate=44100)),
    "good_float32": wav(tag=3, bits=32, rate=48000, fmt_bytes=18, samples=tone(32, 100, rate=48000, tag=3)),
    "good_fmt20": wav(fmt_bytes=20),
    "good_fmt40": wav(fmt_bytes=40),
    "good_six_channels": wav(channels=6, samples=bytes(range(24))),
    "good_one_frame": wav(samples=b"\x00\x40"),
    "good_trailing_chunk": wav(trailer=b"LIST\x04\0\0\0INFO"),
    "good_list_before_data": wav(data_id=b"LIST", samples=b"INFO", trailer=b"data\x02\0\0\0\x11\x22"),
    "good_data_short_of_end": wav(d_field=4),
    "good_odd_rate": wav(rate=7, samples=tone(16, 20)),
    "good_high_rate": wav(rate=192000, samples=tone(16, 50, rate=192000)),
    "empty": b"",
    "riff_only": b"RIFF",
    "rifx": wav(riff=b"RIFX"),
    "no_fmt_id": good[:15],
    "list_for_fmt": wav(fmt_id=b"LIST"),
    "ends_after_fmt_id": good[:16],
    "ends_in_format_record": good[:30],
    "ends_before_data_size": good[:40],
    "fmt_size_14": wav(fmt_bytes=14),
    "fmt_size_0": wav(fmt_bytes=0),
    "fmt_size_huge": wav(f_field=0xFFFFFFFF),
    "fmt_size_wraps": wav(f_field=0xFFFFFFE4),
    "data_one_past_end": wav(d_field=9),
    "data_size_huge": wav(d_field=0xFFFFFFFF),
    "data_size_wraps": wav(d_field=0xFFFFFFD4),
    "samples_cut": good[:50],
    "zero_channels": wav(channels=0),
    "zero_rate": wav(rate=0),
    "adpcm": wav(tag=2, bits=4),
    "extensible": wav(tag=0xFFFE, fmt_bytes=40),
    "pcm24": wav(bits=24, samples=bytes(12)),
    "float64": wav(tag=3, bits=64, samples=bytes(16)),
    "no_samples": wav(samples=b""),
    "less_than_a_frame": wav(channels=2, samples=b"\x01\x02\x03"),
    "many_channels": wav(channels=300, samples=bytes(600)),
}
for name, data in files.items():
    assert len(data) < 4096, name
    with open(os.path.join(out, name + ".wav"), "wb") as f:
        f.write(data)
print(f"wrote {len(files)} files to {out}")

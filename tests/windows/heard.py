#!/usr/bin/env python3
"""Whether a clip is in a recording: its sounding span as long as the clip's and of like loudness.

Usage: heard.py CLIP.WAV RECORDING.raw   (the recording: 16-bit little-endian mono at the clip's rate, as parec
writes it with --raw --format=s16le --channels=1). Prints what it measured; exits 0 if heard, 1 if not.
The recording may have passed through resampling and a mixer, so samples are not compared one by one: the first
sounding run of the recording (louder than the threshold, with no pause longer than the clip's own longest one
plus a margin) against the clip's, by length and by loudness (RMS). The run counts once that much silence
follows it, so that a recording still being made can be asked again.
"""
import array
import math
import sys
import wave

THRESHOLD = 300  # of 32767: about -40 dB, above any dither, below the clip's quietest note
LENGTH_TOLERANCE = 0.05  # seconds either way
LOUDNESS_RATIO = (0.7, 1.4)  # the recording's RMS over the clip's


PAUSE_MARGIN = 0.15  # seconds beyond the clip's longest pause that still belong to one run


def loud_samples(samples):
    return [i for i, v in enumerate(samples) if abs(v) > THRESHOLD]


def longest_pause(loud):
    return max((b - a for a, b in zip(loud, loud[1:])), default=0)


def first_run(samples, pause):
    """(first, end, rms) of the first sounding run followed by a pause longer than PAUSE, or None."""
    loud = loud_samples(samples)
    if not loud:
        return None
    end = None
    for a, b in zip(loud, loud[1:]):
        if b - a > pause:
            end = a + 1
            break
    if end is None:
        if len(samples) - loud[-1] <= pause:
            return None  # still sounding, or too little silence after it yet
        end = loud[-1] + 1
    part = samples[loud[0]:end]
    return loud[0], end, math.sqrt(sum(v * v for v in part) / len(part))


def main():
    with wave.open(sys.argv[1]) as clip_file:
        rate = clip_file.getframerate()
        if clip_file.getsampwidth() != 2 or clip_file.getnchannels() != 1:
            sys.exit("the clip is not 16-bit mono")
        clip = array.array("h", clip_file.readframes(clip_file.getnframes()))
    with open(sys.argv[2], "rb") as raw:
        data = raw.read()
    recording = array.array("h", data[: len(data) // 2 * 2])
    if sys.byteorder != "little":
        clip.byteswap()
        recording.byteswap()
    clip_loud = loud_samples(clip)
    pause = longest_pause(clip_loud) + int(PAUSE_MARGIN * rate)
    want = first_run(clip + array.array("h", bytes(2 * pause + 2)), pause)
    got = first_run(recording, pause)
    print(f"  clip: {(want[1] - want[0]) / rate:.3f} s sounding, RMS {want[2]:.0f}")
    if got is None:
        print(f"  recording: {len(recording) / rate:.1f} s, no whole sounding run in it")
        return 1
    length = (got[1] - got[0]) / rate
    ratio = got[2] / want[2]
    print(f"  recording: {length:.3f} s sounding from {got[0] / rate:.2f} s, RMS {got[2]:.0f} ({ratio:.2f} of the clip's)")
    same_length = abs(length - (want[1] - want[0]) / rate) <= LENGTH_TOLERANCE
    like_loudness = LOUDNESS_RATIO[0] <= ratio <= LOUDNESS_RATIO[1]
    return 0 if same_length and like_loudness else 1


if __name__ == "__main__":
    sys.exit(main())

#pragma once
// Loudness as a listener hears it, for the sound tests: ITU-R BS.1770's
// K-weighting (a high shelf and the RLB high-pass, for any sample rate),
// its momentary loudness (400 ms) and gated integrated loudness, and a
// 350 Hz 4th-order Butterworth high-pass standing in for a phone's small
// speaker. scripts/make-sounds.py measures the same way when it makes the
// sounds; these tests measure the files it committed.

#include <vector>

namespace loudness {

// Mono samples in -1..1 at `rate`.
struct Signal {
    std::vector<double> samples;
    int rate = 0;
};

// The mean of the channels of interleaved 16-bit samples.
Signal mono(const std::vector<short>& interleaved, int channels, int rate);

Signal kWeighted(const Signal& s);
Signal throughSpeaker(const Signal& s);

// The loudest 400 ms (hop 10 ms), the sound followed by silence, in LUFS.
double momentaryMax(const Signal& s);
// 400 ms blocks overlapping by 75 %, gated at -70 LUFS and 10 LU under
// their mean, in LUFS.
double integrated(const Signal& s);

// The largest magnitude over [from, to) seconds, in dB of full scale
// (to < 0: the end).
double peakDb(const Signal& s, double from = 0.0, double to = -1.0);

} // namespace loudness

/*
 * Measures how loud a signal sounds by filtering it, averaging its squared samples over sliding
 * windows and turning the averages into decibels. Both loudness functions apply the K-weighting
 * themselves, so they take an unweighted signal, while the peak is read from the samples as given.
 * The filters return new signals, so the caller's samples stay untouched and filters can be
 * chained.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace loudness {

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
};

Signal run(const Signal& s, const std::vector<Biquad>& sections) {
    Signal out = s;
    for (const Biquad& q : sections) {
        // Sections run in series, each starting from silence over the previous one's output.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : out.samples) {
            const double y = q.b0 * v + q.b1 * x1 + q.b2 * x2 - q.a1 * y1 - q.a2 * y2;
            // The older values must shift first, and v must still hold the input here, as the next
            // line overwrites it.
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
    return out;
}

// The floor keeps log10 finite: silence gives about -200.7.
double lufs(double power) { return -0.691 + 10.0 * std::log10(std::max(power, 1e-20)); }

// Mean squares of windows `window` long every `hop` seconds; a signal
// shorter than one window is padded with silence.
std::vector<double> blockPower(const Signal& s, double window, double hop) {
    const std::size_t w = static_cast<std::size_t>(std::lround(window * s.rate));
    const std::size_t h = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(hop * s.rate)));
    // Running totals make each window one subtraction. Sizing for at least w samples guarantees
    // one block even for an empty signal, which momentaryMax relies on.
    std::vector<double> sums(std::max(s.samples.size(), w) + 1, 0.0);
    for (std::size_t i = 0; i + 1 < sums.size(); ++i)
        sums[i + 1] = sums[i] + (i < s.samples.size() ? s.samples[i] * s.samples[i] : 0.0);
    std::vector<double> out;
    // One second at 22050 Hz with 0.4 s windows every 0.1 s gives 7 blocks; a tail that fills no
    // window is left out.
    for (std::size_t start = 0; start + w < sums.size(); start += h) out.push_back((sums[start + w] - sums[start]) / w);
    return out;
}

} // namespace

Signal mono(const std::vector<short>& interleaved, int channels, int rate) {
    Signal s;
    s.rate = rate;
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    s.samples.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) sum += interleaved[f * channels + c] / 32768.0;
        s.samples[f] = sum / channels;
    }
    return s;
}

Signal kWeighted(const Signal& s) {
    const double pi = std::numbers::pi;
    double k = std::tan(pi * 1681.974450955533 / s.rate);
    double q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + k / q + k * k;
    const Biquad shelf{(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                       2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    k = std::tan(pi * 38.13547087602444 / s.rate);
    q = 0.5003270373238773;
    a0 = 1 + k / q + k * k;
    const Biquad rlb{1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
    return run(s, {shelf, rlb});
}

Signal throughSpeaker(const Signal& s) {
    std::vector<Biquad> sections;
    // These two Qs multiply to 0.707, which puts the cascade 3 dB down at 350 Hz.
    for (double q : {0.5411961001461969, 1.3065629648763766}) {
        const double w = 2 * std::numbers::pi * 350.0 / s.rate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        sections.push_back({(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - alpha) / a0});
    }
    return run(s, sections);
}

double momentaryMax(const Signal& s) {
    Signal padded = s;
    // Padding before weighting lets the last window hold the sound's end and the filters' ringing.
    padded.samples.resize(s.samples.size() + static_cast<std::size_t>(0.4 * s.rate), 0.0);
    const std::vector<double> blocks = blockPower(kWeighted(padded), 0.4, 0.01);
    return lufs(*std::max_element(blocks.begin(), blocks.end()));
}

double integrated(const Signal& s) {
    std::vector<double> blocks = blockPower(kWeighted(s), 0.4, 0.1);
    auto gate = [&](double threshold) {
        std::erase_if(blocks, [&](double p) { return lufs(p) <= threshold; });
    };
    auto mean = [&] {
        double sum = 0;
        for (double p : blocks) sum += p;
        return blocks.empty() ? 0.0 : sum / blocks.size();
    };
    gate(-70.0);
    if (blocks.empty()) return -70.0;
    // The threshold is computed before any block goes. Equal numbers of blocks at -20 and -40
    // average about -23, so those under -33 drop and the result is -20.
    gate(lufs(mean()) - 10.0);
    return lufs(mean());
}

double peakDb(const Signal& s, double from, double to) {
    const std::size_t a = static_cast<std::size_t>(std::max(0.0, from) * s.rate);
    const std::size_t b = to < 0 ? s.samples.size() : std::min(s.samples.size(), static_cast<std::size_t>(to * s.rate));
    double peak = 0;
    for (std::size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(s.samples[i]));
    // Silence or an empty range gives -240.
    return 20.0 * std::log10(std::max(peak, 1e-12));
}

} // namespace loudness

/*
 * Renders mono audio as a Wave of floats at SYNTH_RATE. Notes come from oscillators, FM, plucked
 * strings or noise, shaped by an envelope, vibrato, glide and a lowpass. Drums come from falling
 * tones and shaped noise, and reverb, echo, ducking, mixing and soft clipping work on whole waves.
 * Every generator adds into the wave in place; with wrap or loop set, sound running past the end
 * folds back to the start, so a looping piece joins without a gap. All noise comes from one linear
 * congruential state, so synth_seed followed by the same calls gives the same samples.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Advanced by Pluck::start, Hiss, noise_burst, synth_riser and NOISE voices, so the call order
// changes the result.
uint32_t noise_state = 1;

// Adds into w at sample `at` + i, wrapping past the end when `wrap`, dropping it otherwise.
void add(Wave& w, size_t at, size_t i, float v, bool wrap)
{
    size_t p = at + i;
    // With a 100-sample wave, at 90 and i 15, p is 105: it wraps to 5 when wrap is set and is
    // dropped otherwise. An empty wave drops everything, so the modulo never divides by zero.
    if (p >= w.size()) {
        if (!wrap || w.empty())
            return;
        p %= w.size();
    }
    w[p] += v;
}

// Rounds seconds to the nearest number of samples and treats negatives as 0.
size_t samples(double s) { return static_cast<size_t>(std::max(0.0, s) * SYNTH_RATE + 0.5); }

// Removes the step of a hard-edged waveform at phase 0 (t and dt in cycles): less aliasing.
double blep(double t, double dt)
{
    // t is rescaled to -1..1 around the wrap, one sample either side; outside that window the
    // waveform is left as it is.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double pulse(double f, double dt, double width)
{
    // The pulse's second edge lies at phase width. Shifting by 1 - width moves that edge to 0, so
    // the same blep corrects it with the opposite sign.
    double shifted = f + 1 - width;
    shifted -= std::floor(shifted);
    return (f < width ? 1.0 : -1.0) + blep(f, dt) - blep(shifted, dt);
}

// One cycle position `f` (0..1) of a waveform, `dt` the cycle fraction per sample.
double wave_at(Osc kind, double f, double dt, double width)
{
    switch (kind) {
    case Osc::SINE: return std::sin(2 * M_PI * f);
    case Osc::TRIANGLE: return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
    case Osc::SAW: return 2 * f - 1 - blep(f, dt);
    case Osc::SQUARE: return pulse(f, dt, 0.5) * 0.7;
    case Osc::PULSE: return pulse(f, dt, width) * 0.7;
    default: return 0;
    }
}

// Attack, decay to the sustain level while held, then release from wherever it stands.
double envelope(const Instrument& ins, double t, double len)
{
    // held rises linearly over the attack, then falls from 1 toward sustain with time constant
    // decay. With attack 0, u < 0 never holds, so the curve starts at the decay branch, and the
    // 1e-4 floor keeps a zero decay from dividing by zero.
    auto held = [&ins](double u) {
        if (u < ins.attack)
            return u / ins.attack;
        return ins.sustain + (1 - ins.sustain) * std::exp(-(u - ins.attack) / std::max(ins.decay, 1e-4));
    };
    if (t < len)
        return held(t);
    // After len, the level falls from held(len) as the square of a linear ramp. With release 0.2 s
    // and 0.1 s past the end, r is 0.5 and the level is a quarter of held(len).
    double r = 1 - (t - len) / std::max(ins.release, 1e-3);
    return r <= 0 ? 0 : held(len) * r * r;
}

// Zero-delay state-variable lowpass, stable at any cutoff.
struct Lowpass {
    double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0;
    void tune(double hz, double resonance)
    {
        // The cutoff is capped at 0.45 of the rate, which keeps tan away from its pole at half the
        // rate. k is 2 at resonance 0 and never drops below 0.1, because resonance is capped at
        // 0.95.
        double g = std::tan(M_PI * std::min(hz, SYNTH_RATE * 0.45) / SYNTH_RATE);
        double k = 2 - 2 * std::min(resonance, 0.95);
        a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
    }
    double run(double v0)
    {
        // Trapezoidal integrator step: ic1 and ic2 carry the two integrator states between
        // samples, and v2 is the lowpass output.
        double v3 = v0 - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1, ic2 = 2 * v2 - ic2;
        return v2;
    }
};

// A plucked string: a delay line of one period fed with noise, averaged on every pass.
struct Pluck {
    std::vector<double> line;
    size_t pos = 0;
    void start(double hz)
    {
        // The line is one period long, truncated to whole samples and at least 2, so next always
        // has a neighbour to average.
        line.assign(std::max<size_t>(2, static_cast<size_t>(SYNTH_RATE / hz)), 0.0);
        double low = 0;
        // The noise passes through a one-pole lowpass before it fills the line, which softens the
        // attack.
        for (double& v : line)
            v = low += 0.5 * (synth_noise() - low);
    }
    double next()
    {
        size_t n = (pos + 1) % line.size();
        double out = line[pos];
        // Averaging each sample with its neighbour lowpasses the line on every pass, and 0.498
        // instead of 0.5 makes the note die away.
        line[pos] = 0.498 * (line[pos] + line[n]);
        pos = n;
        return out * 1.5;
    }
};

// The oscillators of one note: phases of the main and detuned voice and of the FM modulator.
struct Voice {
    // Held by reference, so a Voice must not outlive the Instrument given to synth_note.
    const Instrument& ins;
    double hz;
    double p1 = 0, p2 = 0, pm = 0;
    Pluck* string = nullptr;
    double next(double t, double pitch)
    {
        double f = hz * pitch, dt = f / SYNTH_RATE;
        if (ins.osc == Osc::NOISE)
            return synth_noise();
        if (ins.osc == Osc::PLUCK)
            return string->next();
        if (ins.osc == Osc::FM) {
            pm += dt * ins.fm_ratio;
            // The modulation index starts at fm_index and settles toward a third of it with a 0.2
            // s time constant, so the attack is brightest.
            double index = ins.fm_index * (1.0 / 3 + 2.0 / 3 * std::exp(-t * 5));
            p1 += dt;
            return std::sin(2 * M_PI * p1 + index * std::sin(2 * M_PI * pm));
        }
        p1 += dt, p1 -= std::floor(p1);
        // fm_ratio doubles as the pulse width for PULSE.
        double v = wave_at(ins.osc, p1, dt, ins.fm_ratio);
        if (ins.detune == 0)
            return v;
        // The second voice is detuned by `detune` cents; 10 cents multiplies the frequency by
        // 2^(10/1200), about 1.0058. Averaging the two keeps the level of a single voice.
        double dt2 = dt * std::pow(2.0, ins.detune / 1200);
        p2 += dt2, p2 -= std::floor(p2);
        return 0.5 * (v + wave_at(ins.osc, p2, dt2, ins.fm_ratio));
    }
};

double vibrato(const Instrument& ins, double t)
{
    if (ins.vibrato == 0)
        return 1;
    // The depth, in semitones, fades in over the first half second; the rate is fixed at 5.5 Hz.
    double depth = ins.vibrato * std::min(1.0, t * 2);
    return std::pow(2.0, depth * std::sin(2 * M_PI * 5.5 * t) / 12);
}

// Highpassed noise: the air of cymbals and shakers.
struct Hiss {
    float last = 0;
    float next()
    {
        // The difference of successive noise samples removes the low frequencies.
        float n = synth_noise(), v = n - last;
        last = n;
        return v * 0.5f;
    }
};

// Takes a hit's last 10 ms down to silence, so that its end is never a step.
double end_ramp(double t, double len) { return std::min(1.0, (len - t) * 100); }

void tone_drop(Wave& w, size_t at, double len, double from, double to, double speed, double decay, float vol, bool wrap)
{
    double phase = 0;
    for (size_t i = 0, n = samples(len); i < n; i++) {
        double t = static_cast<double>(i) / SYNTH_RATE;
        // The frequency falls exponentially from `from` toward `to` at rate `speed`, and summing
        // it into phase keeps the sweep free of jumps.
        phase += (to + (from - to) * std::exp(-t * speed)) / SYNTH_RATE;
        double env = std::exp(-t * decay) * end_ramp(t, len);
        add(w, at, i, static_cast<float>(std::sin(2 * M_PI * phase) * env) * vol, wrap);
    }
}

// Noise shaped by a decay; `tone` below 1 darkens it, `bursts` repeats the onset (hand claps).
void noise_burst(Wave& w, size_t at, double len, double decay, float vol, bool high, double tone, int bursts, bool wrap)
{
    Hiss hiss;
    Lowpass lp;
    lp.tune(SYNTH_RATE * 0.45 * tone, 0.2);
    for (size_t i = 0, n = samples(len); i < n; i++) {
        double t = static_cast<double>(i) / SYNTH_RATE, env = std::exp(-t * decay) * end_ramp(t, len);
        // Adds extra onsets every 11 ms, each with a fast decay of 120 per second; the loudest one
        // sets env. With bursts 4, the peaks fall at 11, 22 and 33 ms.
        for (int b = 1; b < bursts && t >= 0.011 * b; b++)
            env = std::max(env, std::exp(-(t - 0.011 * b) * 120));
        double v = lp.run(high ? hiss.next() : synth_noise());
        add(w, at, i, static_cast<float>(v * env) * vol, wrap);
    }
}

// One pass of a feedback delay through the whole sound; in a loop the delay reads across the seam.
struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float feedback, damp, low = 0;
    float run(float in)
    {
        float out = buf[pos];
        low = out * (1 - damp) + low * damp;
        buf[pos] = in + low * feedback;
        pos = (pos + 1) % buf.size();
        return out;
    }
};

struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
    float run(float in)
    {
        float held = buf[pos], out = held - in;
        buf[pos] = in + held * 0.5f;
        pos = (pos + 1) % buf.size();
        return out;
    }
};

} // namespace

Wave synth_seconds(double s) { return Wave(samples(s), 0.0f); }

double synth_hz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

void synth_seed(uint32_t seed) { noise_state = seed; }

float synth_noise()
{
    noise_state = noise_state * 1103515245u + 12345u;
    return static_cast<float>((noise_state >> 9) & 0xffff) / 32768.0f - 1.0f;
}

void synth_note(Wave& w, double start, double len, double hz, float vol, const Instrument& ins, bool wrap, double glide)
{
    // Runs release seconds past len, so the tail is rendered.
    size_t at = samples(start), n = samples(len + ins.release);
    Pluck string;
    if (ins.osc == Osc::PLUCK)
        string.start(hz);
    Voice voice{ins, hz};
    // The Pluck lives on this frame and only a PLUCK voice reads the pointer, which is used only
    // within this call.
    voice.string = &string;
    Lowpass lp;
    for (size_t i = 0; i < n; i++) {
        double t = static_cast<double>(i) / SYNTH_RATE, env = envelope(ins, t, len);
        // Glide multiplies the pitch by glide^t: glide 2 doubles it each second, and 1.0 skips the
        // pow.
        double v = voice.next(t, vibrato(ins, t) * (glide == 1.0 ? 1.0 : std::pow(glide, t)));
        if (ins.cutoff > 0) {
            // The filter is retuned every 16 samples; its cutoff rises with the envelope by the
            // factor cutoff_env.
            if (i % 16 == 0)
                lp.tune(ins.cutoff * (1 + ins.cutoff_env * env), ins.resonance);
            v = lp.run(v);
        }
        add(w, at, i, static_cast<float>(v * env) * vol, wrap);
    }
}

void synth_drum(Wave& w, double start, Drum d, float vol, bool wrap, double tune)
{
    size_t at = samples(start);
    switch (d) {
    case Drum::KICK:
        // A sine falls from 160 toward 48 Hz, scaled by tune, over a 10 ms dark noise click.
        tone_drop(w, at, 0.45, 160 * tune, 48 * tune, 28, 7, vol, wrap);
        noise_burst(w, at, 0.01, 400, vol * 0.35f, false, 0.3, 1, wrap);
        break;
    case Drum::SNARE:
        tone_drop(w, at, 0.12, 240 * tune, 185 * tune, 40, 28, vol * 0.45f, wrap);
        noise_burst(w, at, 0.25, 17, vol * 0.7f, true, 0.8, 1, wrap);
        break;
    case Drum::CLAP: noise_burst(w, at, 0.3, 14, vol * 0.8f, true, 0.35, 4, wrap); break;
    case Drum::HAT: noise_burst(w, at, 0.06, 70, vol * 0.5f, true, 1.0, 1, wrap); break;
    case Drum::OPEN_HAT: noise_burst(w, at, 0.35, 11, vol * 0.4f, true, 1.0, 1, wrap); break;
    case Drum::CRASH: noise_burst(w, at, 2.2, 2.2, vol * 0.5f, true, 0.9, 1, wrap); break;
    case Drum::TOM: tone_drop(w, at, 0.4, 190 * tune, 110 * tune, 12, 9, vol, wrap); break;
    case Drum::SHAKER: noise_burst(w, at, 0.09, 45, vol * 0.35f, true, 0.7, 2, wrap); break;
    case Drum::RIM:
        tone_drop(w, at, 0.05, 1700 * tune, 1600 * tune, 50, 90, vol * 0.5f, wrap);
        noise_burst(w, at, 0.02, 250, vol * 0.4f, true, 0.6, 1, wrap);
        break;
    }
}

void synth_riser(Wave& w, double start, double len, float vol, bool wrap)
{
    size_t at = samples(start);
    Lowpass lp;
    for (size_t i = 0, n = samples(len); i < n; i++) {
        // x runs from 0 to 1 across the riser, so the cutoff sweeps from 300 Hz toward 6 kHz while
        // the level rises as x squared.
        double x = static_cast<double>(i) / static_cast<double>(n);
        if (i % 16 == 0)
            lp.tune(300 * std::pow(20.0, x), 0.6);
        add(w, at, i, static_cast<float>(lp.run(synth_noise()) * x * x) * vol, wrap);
    }
}

void synth_reverb(Wave& w, double size, float wet, bool loop)
{
    // Four parallel combs of slightly different lengths, in samples, feed two allpasses in series.
    // size raises the comb feedback from 0.7 up to 0.98.
    const size_t comb_len[4] = {558, 594, 638, 678}, pass_len[2] = {278, 220};
    std::vector<Comb> combs;
    for (size_t len : comb_len)
        combs.push_back({std::vector<float>(len, 0.0f), 0, static_cast<float>(0.7 + 0.28 * size), 0.3f});
    std::vector<Allpass> passes;
    for (size_t len : pass_len)
        passes.push_back({std::vector<float>(len, 0.0f), 0});
    Wave out(w.size());
    // A loop runs through once to fill the room with its own end before the pass that counts.
    for (int pass = loop ? 0 : 1; pass < 2; pass++)
        for (size_t i = 0; i < w.size(); i++) {
            float sum = 0;
            for (Comb& c : combs)
                sum += c.run(w[i]);
            for (Allpass& a : passes)
                sum = a.run(sum);
            // The 0.25 averages the four combs.
            out[i] = sum * 0.25f;
        }
    // The wet signal is added only after all passes, so the combs always read the dry input.
    for (size_t i = 0; i < w.size(); i++)
        w[i] += out[i] * wet;
}

void synth_echo(Wave& w, double delay, float feedback, float wet, bool loop)
{
    size_t d = std::max<size_t>(1, samples(delay)), n = w.size();
    // Nothing is done for an empty wave, or for a one-shot whose delay is at least its length.
    if (n == 0 || (!loop && d >= n))
        return;
    Wave taps(n, 0.0f); // taps[i]: the repeats arriving at sample i
    for (int pass = loop ? 0 : 1; pass < 2; pass++)
        for (size_t i = 0; i < n; i++) {
            if (!loop && i < d)
                continue;
            // from lies d samples earlier, wrapping in a loop; with n 1000 and d 300, i 100 reads
            // 800. Adding taps[from] times feedback stacks the earlier repeats, and a loop's first
            // pass fills taps so that the second pass hears repeats across the seam.
            size_t from = (i + n - d % n) % n;
            taps[i] = w[from] + taps[from] * feedback;
        }
    for (size_t i = 0; i < n; i++)
        w[i] += taps[i] * wet;
}

void synth_duck(Wave& w, const std::vector<double>& hits, float depth, double recover, bool loop)
{
    Wave gain(w.size(), 0.0f);
    // Each hit's reduction lasts four time constants, by which point exp(-4) is under 2 percent.
    size_t span = samples(recover * 4);
    for (double h : hits)
        for (size_t i = 0; i < span; i++) {
            float v = depth * static_cast<float>(std::exp(-static_cast<double>(i) / SYNTH_RATE / recover));
            size_t p = samples(h) + i;
            if (p >= w.size() && !loop)
                break;
            p %= w.size();
            // Overlapping hits keep the deeper reduction instead of adding up, so the gain never
            // falls below 1 - depth.
            gain[p] = std::max(gain[p], v);
        }
    for (size_t i = 0; i < w.size(); i++)
        w[i] *= 1 - gain[i];
}

void synth_mix(Wave& into, const Wave& from, float gain)
{
    // Stops at the end of the shorter wave.
    for (size_t i = 0; i < into.size() && i < from.size(); i++)
        into[i] += from[i] * gain;
}

void synth_soft_clip(Wave& w, float knee)
{
    for (float& v : w) {
        float a = std::fabs(v);
        if (a <= knee)
            continue;
        // The excess over the knee is normalised and passed through tanh, so the output approaches
        // 1 but never reaches it. With knee 0.5, an input of 1.0 gives 0.5 + 0.5 * tanh(1), about
        // 0.88.
        float over = (a - knee) / (1 - knee);
        v = std::copysign(knee + (1 - knee) * std::tanh(over), v);
    }
}

bool synth_write_wav(const std::string& path, const Wave& wave, float peak)
{
    float top = 1e-6f;
    for (float v : wave)
        top = std::max(top, std::fabs(v));
    // With peak above 0, the loudest sample is scaled to peak; otherwise samples are written as
    // they are, clamped to -1..1. top starts at 1e-6, so silence never divides by zero.
    if (peak <= 0)
        top = 1, peak = 1;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [f](uint32_t v) {
        for (int i = 0; i < 4; i++)
            std::fputc((v >> (8 * i)) & 0xff, f);
    };
    auto u16 = [f](uint32_t v) { std::fputc(v & 0xff, f), std::fputc((v >> 8) & 0xff, f); };
    // Mono 16-bit uses 2 bytes per sample; the RIFF size counts the 36 header bytes that follow it
    // plus the data.
    uint32_t bytes = static_cast<uint32_t>(wave.size() * 2);
    std::fputs("RIFF", f), u32(36 + bytes), std::fputs("WAVEfmt ", f);
    // The fmt chunk: PCM, one channel, SYNTH_RATE, a byte rate of twice the rate, 2-byte blocks
    // and 16 bits.
    u32(16), u16(1), u16(1), u32(SYNTH_RATE), u32(SYNTH_RATE * 2), u16(2), u16(16);
    std::fputs("data", f), u32(bytes);
    for (float v : wave)
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v / top * peak, -1.0f, 1.0f) * 32767))));
    return std::fclose(f) == 0;
}

bool synth_read_wav(const std::string& path, Wave& wave)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&d](size_t at) {
        // Little-endian; the top byte is cast first, so shifting it into bit 31 stays unsigned.
        return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
    };
    auto u16 = [&d](size_t at) { return static_cast<uint32_t>(d[at] | d[at + 1] << 8); };
    if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF")
        return false;
    bool format_ok = false;
    for (size_t at = 12; at + 8 <= d.size();) {
        std::string id(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at) + 4);
        size_t size = u32(at + 4), body = at + 8;
        // A chunk that claims more than the file holds is cut to what remains.
        if (body + size > d.size())
            size = d.size() - body;
        if (id == "fmt " && size >= 16)
            format_ok = u16(body) == 1 && u16(body + 2) == 1 && u32(body + 4) == SYNTH_RATE && u16(body + 14) == 16;
        if (id == "data" && format_ok) {
            wave.resize(size / 2);
            for (size_t i = 0; i < wave.size(); i++)
                wave[i] = static_cast<float>(static_cast<int16_t>(u16(body + 2 * i))) / 32768.0f;
            return true;
        }
        // Chunks are padded to even sizes, so an odd size skips one extra byte.
        at = body + size + (size & 1);
    }
    return false;
}

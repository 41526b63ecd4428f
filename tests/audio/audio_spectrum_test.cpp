// The spectrum for FFT buffer parameters, against sines whose answer is known, and the audio
// reader and the feed that render and the live window share, against tracks that ffmpeg makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "media/audio_spectrum.h"
#include "media/ffmpeg_audio.h"
#include "media/spectrum_feed.h"
#include "tests/support/tool_process.h"

namespace {

// Sample i is taken at i / rate seconds and the phase starts at zero. At 48 kHz a 1000 Hz tone
// therefore repeats every 48 samples.
std::vector<float> sine(double hertz, double amplitude, int count, int rate = tools::kAudioRate) {
    std::vector<float> samples(count);
    for (int i = 0; i < count; ++i)
        samples[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * hertz * i / rate));
    return samples;
}

// Equal maxima give the lowest bin, because max_element returns the first one. An empty list would
// give 0.
int peakBin(const std::vector<float>& magnitudes) {
    return static_cast<int>(std::max_element(magnitudes.begin(), magnitudes.end()) - magnitudes.begin());
}

// One tone and the peak it must give. The test allows expectedBin to be one bin off.
struct ToneCase {
    const char* name;
    int bins;
    double hertz;
    double amplitude;
    int expectedBin;
    float expectedPeak;  // the magnitude at the peak, within 2 %
};

class SpectrumOfATone : public testing::TestWithParam<ToneCase> {};

TEST_P(SpectrumOfATone, PeaksAtTheTonesBinWithItsAmplitude) {
    const ToneCase& c = GetParam();
    tools::AudioSpectrum spectrum(c.bins);
    std::vector<float> magnitudes(c.bins);
    // The temporary vector lives until the end of this statement, so its data stays valid for the
    // whole call. The input length comes from windowSamples(), not from the number of bins.
    spectrum.compute(sine(c.hertz, c.amplitude, spectrum.windowSamples()).data(), magnitudes.data());
    EXPECT_NEAR(peakBin(magnitudes), c.expectedBin, 1);
    // The tolerance is absolute: for the half-scale tone, 0.48 to 0.52 passes.
    EXPECT_NEAR(*std::max_element(magnitudes.begin(), magnitudes.end()), c.expectedPeak, 0.02f);
    // A NaN fails both comparisons, so this catches it along with values out of range.
    for (float m : magnitudes) ASSERT_TRUE(m >= 0.0f && m <= 1.0f);
}

// Bin k of N holds k * 24000 / N Hz at 48 kHz.
INSTANTIATE_TEST_SUITE_P(
    Tones, SpectrumOfATone,
    // 1 kHz lies a third of a bin above bin 21; the Hann window keeps sinc(1/3) / (1 - 1/9) = 0.930 of it there.
    testing::Values(ToneCase{"OneKilohertzIn512Bins", 512, 1000.0, 1.0, 21, 0.930f},
                    ToneCase{"FullScaleOnABinIsOne", 512, 23 * 24000.0 / 512, 1.0, 23, 1.0f},
                    ToneCase{"HalfScaleOnABinIsAHalf", 256, 40 * 24000.0 / 256, 0.5, 40, 0.5f},
                    ToneCase{"LouderThanFullScaleIsClampedToOne", 64, 8 * 24000.0 / 64, 3.0, 8, 1.0f}),
    [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST(Spectrum, SilenceAndBrokenSamplesGiveZero) {
    tools::AudioSpectrum spectrum(128);
    // The magnitudes start at -1, so a bin that compute leaves unwritten fails the check for zero.
    std::vector<float> samples(spectrum.windowSamples(), 0.0f), magnitudes(128, -1.0f);
    samples[3] = NAN;
    samples[9] = INFINITY;
    spectrum.compute(samples.data(), magnitudes.data());
    for (float m : magnitudes) EXPECT_EQ(m, 0.0f);
}

// ffmpeg makes the track: `sine` at 1 kHz is an eighth of full scale.
void makeTrack(const std::string& path, const std::string& sources) {
    // The single quotes keep a path with spaces in one piece, and -nostdin stops ffmpeg from
    // reading the test's own input.
    const std::string command = "ffmpeg -nostdin -v error -y " + sources + " '" + path + "'";
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(AudioReader, ATrackOfAToneGivesItsSpectrumAndSilenceAfterItsEnd) {
    tool_test::TempDir dir;
    const std::string path = dir.path("tone.wav");
    makeTrack(path, "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=1");
    tools::AudioReader reader;
    std::string error;
    ASSERT_TRUE(reader.start(path, &error)) << error;
    tools::AudioSpectrum spectrum(512);
    std::vector<float> window(spectrum.windowSamples()), magnitudes(512);
    for (double seconds : {0.1, 0.5, 0.9}) {
        ASSERT_TRUE(reader.window(seconds, spectrum.windowSamples(), window.data(), &error)) << error;
        spectrum.compute(window.data(), magnitudes.data());
        EXPECT_NEAR(peakBin(magnitudes), 21, 1) << seconds;
        // An amplitude of 0.125 times the 0.930 that the window keeps at bin 21 gives about 0.116,
        // so the limit of 0.08 leaves room.
        EXPECT_GT(magnitudes[21], 0.08f) << seconds;
    }
    // The track lasts one second, so 1.5 s is past its end. The buffer still holds the tone from
    // 0.9 s, and a call that succeeded without writing zeros would fail the next check.
    ASSERT_TRUE(reader.window(1.5, spectrum.windowSamples(), window.data(), &error)) << error;
    EXPECT_TRUE(std::all_of(window.begin(), window.end(), [](float s) { return s == 0.0f; }));
}

TEST(AudioReader, AVideoWithoutSoundIsSilenceAndAMissingFileIsAnError) {
    tool_test::TempDir dir;
    const std::string path = dir.path("mute.mp4");
    makeTrack(path, "-f lavfi -i testsrc=size=64x64:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p");
    tools::AudioReader reader;
    std::string error;
    ASSERT_TRUE(reader.start(path, &error)) << error;
    // Filled with ones so that silence has to be written, not just left in place.
    std::vector<float> window(256, 1.0f);
    ASSERT_TRUE(reader.window(0.5, 256, window.data(), &error));
    EXPECT_TRUE(std::all_of(window.begin(), window.end(), [](float s) { return s == 0.0f; }));

    tools::AudioReader missing;
    // The message must name the file that could not be opened.
    EXPECT_FALSE(missing.start(dir.path("nothing.wav"), &error));
    EXPECT_NE(error.find("nothing.wav"), std::string::npos) << error;
}

// The feed at two moments of a 1 kHz tone at an eighth of full scale (1 s long).
struct FeedCase {
    const char* name;
    const char* file;  // in the test's folder; "" for none
    std::vector<uint32_t> bins;
    bool firstOk;  // the first moment's answer; the second is always true
    bool heard;    // every buffer peaks at the tone's bin; else all are 0
};

class SpectrumFeedOfAFile : public testing::TestWithParam<FeedCase> {};

TEST_P(SpectrumFeedOfAFile, EveryBufferHearsItsWindowOfTheMoment) {
    const FeedCase& c = GetParam();
    tool_test::TempDir dir;
    makeTrack(dir.path("tone.wav"), "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=1");
    tools::SpectrumFeed feed;
    feed.useFile(*c.file ? dir.path(c.file) : "");
    std::vector<std::vector<float>> spectra;
    for (double seconds : {0.5, 0.6}) {
        SCOPED_TRACE(seconds);
        std::string error;
        EXPECT_EQ(feed.spectra(seconds, c.bins, &spectra, &error), seconds == 0.6 || c.firstOk) << error;
        if (seconds == 0.5 && !c.firstOk) {
            EXPECT_NE(error.find(c.file), std::string::npos) << error;
        }
        ASSERT_EQ(spectra.size(), c.bins.size());
        for (std::size_t i = 0; i < c.bins.size(); ++i) {
            ASSERT_EQ(spectra[i].size(), c.bins[i]);
            const float peak = *std::max_element(spectra[i].begin(), spectra[i].end());
            if (c.heard) {
                EXPECT_NEAR(peakBin(spectra[i]), std::lround(1000.0 * c.bins[i] / 24000.0), 1) << c.bins[i] << " bins";
                EXPECT_GT(peak, 0.08f) << c.bins[i] << " bins: the whole window holds the tone";
            } else {
                EXPECT_EQ(peak, 0.0f) << c.bins[i] << " bins";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SpectrumFeedOfAFile,
    // The narrow window first: the wide one still gets the samples before the narrow one's start.
    testing::Values(FeedCase{"ToneInANarrowAndAWideBuffer", "tone.wav", {64, 512}, true, true},
                    FeedCase{"NoFileIsSilence", "", {512}, true, false},
                    FeedCase{"MissingFileFailsOnceThenIsSilence", "missing.wav", {512, 64}, false, false},
                    FeedCase{"NoBufferOpensNothing", "missing.wav", {}, true, false}),
    [](const testing::TestParamInfo<FeedCase>& info) { return std::string(info.param.name); });

// This machine has no capture device (as the live window's test assumes too): the device thread
// says so once, in one status line naming both formats it tried, and the buffers hear silence.
TEST(SpectrumFeedOfADevice, WithoutOneSaysSoOnceAndIsSilence) {
    tools::SpectrumFeed feed;
    feed.useDevice();
    std::vector<std::vector<float>> spectra;
    std::string error, status;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (status.empty() && std::chrono::steady_clock::now() < giveUp) {
        ASSERT_TRUE(feed.spectra(0.0, {512}, &spectra, &error)) << error;
        EXPECT_EQ(*std::max_element(spectra[0].begin(), spectra[0].end()), 0.0f);
        status = feed.takeStatus();
        if (status.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the thread's news
    }
    EXPECT_EQ(status.rfind("no audio input: pulse: ", 0), 0u) << status;
    EXPECT_NE(status.find("; alsa: "), std::string::npos) << status;
    EXPECT_EQ(feed.takeStatus(), "");
}

}  // namespace

// MP3 streams of the audio stand-in: formats, lengths, positions, seeking, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio_fixtures.h"
#include "audio_session.h"
#include "module_writer.h"
#include "platform/audio/mp3_channel.h"

namespace {

// Parameter of both suites below. Rate and channel count together form the test name, so a suite
// may not list the same pair twice.
struct Format {
    uint32_t rate;
    uint32_t channels;
};

// AudioSession already derives from ::testing::Test, so only WithParamInterface is added here. Its
// SetUp has opened the capture output before each body runs, and playback moves only through
// Advance or CaptureUntil.
class StreamFormat : public AudioSession, public ::testing::WithParamInterface<Format> {};

// Covers all three MPEG families: 32000, 44100 and 48000 Hz have 1152 samples to a Layer III
// frame, the lower rates 576. Mono and stereo are spread over both sizes.
const Format kFormats[] = {{44100, 2}, {22050, 1}, {48000, 2}, {32000, 1},
                           {11025, 1}, {24000, 2}, {16000, 2}, {8000, 1}};

// Deliberately no multiple of 576 or 1152 (40000 / 1152 is about 34.7), so a decoder that counts
// whole MP3 frames instead of trimming the padding reports a wrong length.
constexpr uint32_t kToneFrames = 40000;

// The stream reads from the caller's block while it plays. That holds here because Mp3Synth keeps
// its fixtures in a static map, so f.bytes outlives the stream.
HSTREAM Create(const Mp3Fixture& f) {
    return BASS_StreamCreateFile(BASS_TRUE, f.bytes.data(), 0,
                                 static_cast<uint32_t>(f.bytes.size()), BASS_MP3_SETPOS);
}

std::vector<int16_t> DecodeAll(Mp3Channel& channel) {
    // The 4096 spare frames make a decode that runs past the reported length visible as a longer
    // result; a buffer of the exact length would cut it off and hide the error.
    std::vector<int16_t> out(static_cast<size_t>(channel.LengthFrames() + 4096) * channel.Channels());
    // DecodeNative takes and returns frames, while the vector counts interleaved samples, hence
    // the division here and the multiplication in the resize. One call has to drain the channel,
    // which must still stand at its start.
    const size_t frames = channel.DecodeNative(out.data(), out.size() / channel.Channels());
    out.resize(frames * channel.Channels());
    return out;
}

TEST_P(StreamFormat, ReportsTheFilesOwnFormatAndLength) {
    const Mp3Fixture& f = Mp3Tone(GetParam().rate, GetParam().channels, kToneFrames);
    const HSTREAM stream = Create(f);
    ASSERT_NE(stream, 0u);
    uint32_t freq = 0;
    ASSERT_EQ(BASS_ChannelGetAttributes(stream, &freq, nullptr, nullptr), BASS_TRUE);
    EXPECT_EQ(freq, f.rate);
    const uint32_t flags = BASS_ChannelGetFlags(stream);
    EXPECT_EQ((flags & BASS_SAMPLE_MONO) != 0, f.channels == 1);
    EXPECT_EQ(flags & BASS_SAMPLE_8BITS, 0u);
    // Lengths are bytes of 16-bit PCM at the file's own rate: 40000 frames give 160000 bytes in
    // stereo and 80000 in mono.
    EXPECT_EQ(BASS_StreamGetLength(stream), f.frames * f.channels * 2);
}

TEST_P(StreamFormat, DecodesExactlyTheFramesTheEncoderWasGiven) {
    const Mp3Fixture& f = Mp3Tone(GetParam().rate, GetParam().channels, kToneFrames);
    auto channel = Mp3Channel::Create(f.bytes.data(), f.bytes.size(), false);
    ASSERT_TRUE(channel);
    const std::vector<int16_t> pcm = DecodeAll(*channel);
    EXPECT_EQ(pcm.size() / f.channels, f.frames);
    // The decoded tone is the one sox made: 440 Hz, so about 880 sign changes a second.
    const double seconds = static_cast<double>(f.frames) / f.rate;
    // At 44100 Hz the tone lasts about 0.907 s and gives some 798 crossings, at 8000 Hz 5 s and
    // 4400. The margin of 8 absorbs the partial cycles and quiet samples at both ends.
    EXPECT_NEAR(CountZeroCrossings(pcm, f.channels, 0), 880.0 * seconds, 8.0);
}

TEST_P(StreamFormat, PlaysToItsEndAtTheMixRate) {
    const Mp3Fixture& f = Mp3Tone(GetParam().rate, GetParam().channels, kToneFrames);
    const HSTREAM stream = Create(f);
    ASSERT_EQ(BASS_StreamPlay(stream, BASS_FALSE, 0), BASS_TRUE);
    // The file's length counted in output frames. With a mix rate of 44100, a 22050 Hz file takes
    // 80000 of them and a 48000 Hz file 36750.
    const uint64_t expected = static_cast<uint64_t>(f.frames) * AudioOutput::kMixRate / f.rate;
    // Stops 64 output frames short of the end, and the next step of 128 lands 64 past it, so the
    // end must fall inside a narrow window on either side of the expected frame.
    Advance(static_cast<uint32_t>(expected - 64));
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    Advance(128);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
    // A stream that has run out stays at its end; it does not jump back to zero.
    EXPECT_EQ(BASS_ChannelGetPosition(stream), BASS_StreamGetLength(stream));
}

TEST_P(StreamFormat, MixedToneKeepsItsPitch) {
    const Mp3Fixture& f = Mp3Tone(GetParam().rate, GetParam().channels, kToneFrames);
    const std::string wav = FixtureDirectory() + "/pitch_" + std::to_string(f.rate) + ".wav";
    // SetUp opened the capture output without a file. The output is chosen before BASS_Init, so
    // the session has to be closed and opened again to record into a WAV.
    BASS_Free();
    AudioOutput::Select(AudioOutputKind::Capture, wav.c_str());
    ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr), BASS_TRUE);
    const HSTREAM stream = Create(f);
    BASS_StreamPlay(stream, BASS_FALSE, 0);
    AudioOutput::CaptureUntil(static_cast<double>(f.frames) / f.rate);
    // Closes the output before the WAV is read back. TearDown calls BASS_Free once more
    // afterwards.
    BASS_Free();
    const WavData w = ReadWav(wav);
    ASSERT_TRUE(w.ok);
    const double seconds = static_cast<double>(f.frames) / f.rate;
    // The captured WAV is read as stereo whatever the source has, so the channel count passed is 2
    // and not f.channels.
    EXPECT_NEAR(CountZeroCrossings(w.samples, 2, 0), 880.0 * seconds, 8.0);
    if (f.channels == 2) {
        // The right channel carries 660 Hz, thus 1320 sign changes a second; swapped or blended
        // channels would miss one of the two counts.
        EXPECT_NEAR(CountZeroCrossings(w.samples, 2, 1), 1320.0 * seconds, 8.0);
    }
}

TEST_P(StreamFormat, SeeksToTheExactSample) {
    const Mp3Fixture& f = Mp3Tone(GetParam().rate, GetParam().channels, kToneFrames);
    auto channel = Mp3Channel::Create(f.bytes.data(), f.bytes.size(), false);
    ASSERT_TRUE(channel);
    const std::vector<int16_t> reference = DecodeAll(*channel);
    const uint32_t bytesPerFrame = f.channels * 2;
    constexpr uint32_t kCompared = 300;
    // The targets sit on both sides of the 576 and 1152 sample boundaries, then deep inside the
    // file. The last one, 39700, leaves exactly the 300 frames that are compared, so a full read
    // is still due there.
    for (uint32_t frame : {0u, 1u, 575u, 576u, 1151u, 1152u, 5000u, 17001u, kToneFrames - kCompared}) {
        // Positions are bytes, not frames: frame 576 is byte 2304 in stereo and byte 1152 in mono.
        ASSERT_EQ(channel->SetPosition(frame * bytesPerFrame), BASS_TRUE);
        EXPECT_EQ(channel->Position(), frame * bytesPerFrame);
        std::vector<int16_t> got(kCompared * f.channels);
        ASSERT_EQ(channel->DecodeNative(got.data(), kCompared), kCompared) << frame;
        // The decoder's rounding may differ by one step after a seek; a tone shifted by even
        // one sample would differ by hundreds.
        int worst = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            worst = std::max(worst, std::abs(got[i] - reference[frame * f.channels + i]));
        }
        EXPECT_LE(worst, 1) << "seek to frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, StreamFormat, ::testing::ValuesIn(kFormats),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores here,
                             // giving names such as 44100Hz_2ch.
                             return std::to_string(info.param.rate) + "Hz_" +
                                    std::to_string(info.param.channels) + "ch";
                         });

// Resampling interpolates between neighbours; a full-scale square wave puts them a whole
// 16-bit range apart, where a 32-bit product of difference and fraction overflows. At 22050 Hz
// the fraction is only 0 or 1/2; the other rates reach fractions near 1.
class StreamResampling : public ::testing::TestWithParam<Format> {};

TEST_P(StreamResampling, FarApartNeighboursInterpolateBetweenThem) {
    {
        const uint32_t channels = GetParam().channels;
        // As many frames as the rate, so one second of sound whatever the format.
        const Mp3Fixture& f = Mp3FullScaleSquare(GetParam().rate, channels, GetParam().rate);
        std::unique_ptr<Mp3Channel> native = Mp3Channel::Create(f.bytes.data(), f.bytes.size(), false);
        ASSERT_NE(native, nullptr);
        const std::vector<int16_t> pcm = DecodeAll(*native);
        int widest = 0;
        // Compares each sample with the previous one of the same channel, which lies channels
        // entries back. The subtraction is done in int, so the full distance of 65535 fits.
        for (size_t i = channels; i < pcm.size(); ++i) widest = std::max(widest, std::abs(pcm[i] - pcm[i - channels]));
        // Guards the test itself: with closer neighbours the range checks below would pass without
        // ever reaching the critical products.
        ASSERT_GT(widest, 32768) << "the fixture must hold neighbours more than half the range apart";

        // A second channel on the same bytes, since DecodeAll has already run the first one to its
        // end.
        std::unique_ptr<Mp3Channel> played = Mp3Channel::Create(f.bytes.data(), f.bytes.size(), false);
        // Two slots per output frame, for mono sources too. Starting from zero, the sums hold this
        // one channel and can be compared with its decoded samples directly.
        std::vector<int32_t> acc(static_cast<size_t>(AudioOutput::kMixRate) * 2, 0);
        const uint32_t frames = played->Mix(acc.data(), AudioOutput::kMixRate);
        // Makes sure the loop below sees nearly the whole second (over 39690 of 44100 frames)
        // rather than an early stop.
        ASSERT_GT(frames, AudioOutput::kMixRate * 9 / 10);
        const auto [low, high] = std::minmax_element(pcm.begin(), pcm.end());
        // Interpolation between two neighbours cannot leave the range of the decoded samples, so a
        // value beyond the lowest or highest of them betrays a wrapped product.
        for (uint32_t i = 0; i < frames * 2; ++i) {
            ASSERT_GE(acc[i], *low) << "frame " << i / 2 << ", " << channels << " channels";
            ASSERT_LE(acc[i], *high) << "frame " << i / 2 << ", " << channels << " channels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, StreamResampling,
                         ::testing::Values(Format{22050, 1}, Format{22050, 2}, Format{11025, 1},
                                           Format{48000, 2}, Format{32000, 1}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz_" +
                                    std::to_string(info.param.channels) + "ch";
                         });

using StreamPosition = AudioSession;

TEST_F(StreamPosition, SeekOfTwoAndAHalfSecondsOnCdFormatIsByte441000) {
    const Mp3Fixture& f = Mp3Tone(44100, 2, 44100 * 4);
    const HSTREAM stream = Create(f);
    // 2.5 s * 44100 frames * 2 channels * 2 bytes = 441000. Each intermediate product is a whole
    // number that a float holds exactly, so the cast loses nothing.
    ASSERT_EQ(BASS_ChannelSetPosition(stream, static_cast<uint32_t>(2.5f * 44100 * 2 * 2)), BASS_TRUE);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 441000u);
    BASS_StreamPlay(stream, BASS_FALSE, 0);
    Advance(4410);
    // A tenth of a second at equal file and mix rates: 4410 stereo frames of 4 bytes, 17640 bytes
    // further on.
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 441000u + 4410 * 4);
}

TEST_F(StreamPosition, PositionBeyondTheEndStopsAtTheEnd) {
    const Mp3Fixture& f = Mp3Tone(22050, 1, kToneFrames);
    const HSTREAM stream = Create(f);
    // Far beyond the 80000 bytes of this mono file; the position is clamped to the length instead
    // of being kept or wrapped.
    BASS_ChannelSetPosition(stream, 0x7FFFFFFF);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), BASS_StreamGetLength(stream));
    BASS_StreamPlay(stream, BASS_FALSE, 0);
    Advance(100);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
}

TEST_F(StreamPosition, FlushRestartsFromTheBeginning) {
    const Mp3Fixture& f = Mp3Tone(44100, 2, kToneFrames);
    const HSTREAM stream = Create(f);
    BASS_StreamPlay(stream, BASS_FALSE, 0);
    Advance(1000);
    // BASS_TRUE asks for the restart. The position is read before anything more is mixed, so the
    // zero comes from this call and not from later playback.
    BASS_StreamPlay(stream, BASS_TRUE, 0);
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 0u);
}

TEST_F(StreamPosition, LoopingStreamStartsOver) {
    const Mp3Fixture& f = Mp3Tone(44100, 1, kToneFrames);
    const HSTREAM stream = Create(f);
    BASS_StreamPlay(stream, BASS_FALSE, BASS_SAMPLE_LOOP);
    Advance(kToneFrames + 100);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
    // 40100 frames played of a 40000 frame loop leave 100 frames of 2 bytes. Encoder delay or
    // padding played at the seam would shift this value.
    EXPECT_EQ(BASS_ChannelGetPosition(stream), 100u * 2);
}

TEST_F(StreamPosition, ReadsFromADiskFileAndHonoursOffsetAndLength) {
    const Mp3Fixture& f = Mp3Tone(44100, 2, kToneFrames);
    // A length of 0 means the whole file when reading from disk.
    const HSTREAM fromDisk = BASS_StreamCreateFile(BASS_FALSE, f.path.c_str(), 0, 0, 0);
    ASSERT_NE(fromDisk, 0u);
    EXPECT_EQ(BASS_StreamGetLength(fromDisk), kToneFrames * 4);
    std::vector<uint8_t> padded(100, 0xAB);
    padded.insert(padded.end(), f.bytes.begin(), f.bytes.end());
    // The offset skips the 100 filler bytes, and the length counts only the MP3 data after them,
    // not the whole block.
    const HSTREAM offset = BASS_StreamCreateFile(BASS_TRUE, padded.data(), 100,
                                                 static_cast<uint32_t>(f.bytes.size()), 0);
    ASSERT_NE(offset, 0u);
    EXPECT_EQ(BASS_StreamGetLength(offset), kToneFrames * 4);
}

TEST_F(StreamPosition, MonoFlagDownmixesAStereoFile) {
    const Mp3Fixture& f = Mp3Tone(44100, 2, kToneFrames);
    const HSTREAM stream = BASS_StreamCreateFile(BASS_TRUE, f.bytes.data(), 0,
                                                 static_cast<uint32_t>(f.bytes.size()), BASS_SAMPLE_MONO);
    ASSERT_NE(stream, 0u);
    EXPECT_NE(BASS_ChannelGetFlags(stream) & BASS_SAMPLE_MONO, 0u);
    // Downmixing halves the bytes per frame and keeps the frame count: 80000 bytes instead of
    // 160000.
    EXPECT_EQ(BASS_StreamGetLength(stream), kToneFrames * 2);
}

TEST_F(StreamPosition, EndSyncIsCalledOnceWhenTheStreamRunsOut) {
    static int ends = 0;
    static uint32_t endedChannel = 0;
    // The callback is a lambda without captures, so it reports through statics. They keep their
    // values if the test is repeated in one process, hence the reset.
    ends = 0;
    const HSTREAM stream = Create(Mp3Tone(44100, 1, kToneFrames));
    ASSERT_NE(BASS_ChannelSetSync(stream, BASS_SYNC_END, 0,
                                  [](HSYNC, uint32_t channel, uint32_t, uint32_t) {
                                      ++ends;
                                      endedChannel = channel;
                                  },
                                  0),
              0u);
    // Streams have no module position to report.
    EXPECT_EQ(BASS_ChannelSetSync(stream, BASS_SYNC_MUSICPOS, 0xFFFFFFFF,
                                  [](HSYNC, uint32_t, uint32_t, uint32_t) {}, 0),
              0u);
    BASS_StreamPlay(stream, BASS_FALSE, 0);
    Advance(kToneFrames - 10);
    EXPECT_EQ(ends, 0);
    // Runs almost a full length beyond the end, so a sync fired again on later mixes would show up
    // in the count.
    Advance(kToneFrames);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endedChannel, stream);
}

TEST_F(StreamPosition, AMemoryStreamDecodesFromTheCallersBlockNotACopy) {
    const Mp3Fixture& f = Mp3Tone(44100, 2, kToneFrames);
    // A private copy, because the block is overwritten below and the cached fixture is shared by
    // other tests.
    std::vector<uint8_t> block = f.bytes;
    const HSTREAM stream = BASS_StreamCreateFile(BASS_TRUE, block.data(), 0, static_cast<uint32_t>(block.size()), 0);
    ASSERT_NE(stream, 0u);
    // Frames are read from the block as they are played: silence it, and the stream runs dry.
    std::fill(block.begin(), block.end(), uint8_t{0});
    BASS_StreamPlay(stream, BASS_FALSE, 0);
    Advance(kToneFrames);
    // The mix covers the full 40000 frames, so a stream that had copied its data would reach byte
    // 160000; stopping below 80000 shows it read the silenced block.
    EXPECT_LT(BASS_ChannelGetPosition(stream), kToneFrames * 4 / 2);
    // The block is destroyed when the body returns, before TearDown, so the stream reading from it
    // has to go first.
    BASS_StreamFree(stream);
}

TEST_F(StreamPosition, StaleAndUnknownHandlesAreRefused) {
    const Mp3Fixture& f = Mp3Tone(44100, 2, kToneFrames);
    const HSTREAM stream = Create(f);
    BASS_StreamFree(stream);
    // Creating a stream right after the free invites reuse of whatever the old one occupied; the
    // new handle must still differ, or the stale one would control the new stream.
    const HSTREAM reused = Create(f);
    EXPECT_NE(reused, stream);
    for (uint32_t h : {stream, 0u, 0xFFFFu, 0x12345678u}) {
        EXPECT_EQ(BASS_StreamPlay(h, BASS_FALSE, 0), BASS_FALSE);
        // Failure is all ones, since 0 is a valid position.
        EXPECT_EQ(BASS_ChannelGetPosition(h), 0xFFFFFFFFu);
        EXPECT_EQ(BASS_ChannelSetPosition(h, 0), BASS_FALSE);
        EXPECT_EQ(BASS_ChannelGetAttributes(h, nullptr, nullptr, nullptr), BASS_FALSE);
    }
}

// Bytes that must not make a stream.
std::vector<std::vector<uint8_t>> NotMp3() {
    std::vector<std::vector<uint8_t>> cases;
    cases.push_back({'h', 'e', 'l', 'l', 'o'});
    // A complete ten-byte ID3v2 header that announces 127 more bytes, none of which follow.
    cases.push_back({'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0x7F});
    std::vector<uint8_t> zeros(8192, 0);
    cases.push_back(zeros);
    cases.push_back(WriteModule(ModuleFormat::Xm, SongShape{}));
    cases.push_back(WriteModule(ModuleFormat::It, SongShape{}));
    const Mp3Fixture& f = Mp3Tone(44100, 2, kToneFrames);
    // Swaps the .mp3 ending for .wav: Mp3Synth keeps the source waveform beside the encoded file,
    // so this is real PCM audio in the wrong container.
    cases.push_back(ReadBytes(f.path.substr(0, f.path.size() - 4) + ".wav"));
    return cases;
}

TEST_F(StreamPosition, NotAnMp3GivesNoStream) {
    for (const auto& bytes : NotMp3()) {
        EXPECT_EQ(BASS_StreamCreateFile(BASS_TRUE, bytes.data(), 0, static_cast<uint32_t>(bytes.size()), 0), 0u)
            << bytes.size() << " bytes";
    }
    const uint8_t one = 0xFF;
    // For a memory block a length of 0 is refused, unlike for a disk file, where it stands for
    // everything.
    EXPECT_EQ(BASS_StreamCreateFile(BASS_TRUE, &one, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(BASS_TRUE, nullptr, 0, 10, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(BASS_FALSE, "/nonexistent/file.mp3", 0, 0, 0), 0u);
}

// Where a run of samples stands inside a longer decode, in frames, or -1.
ptrdiff_t FindFrames(const std::vector<int16_t>& decode, const std::vector<int16_t>& run, uint32_t channels) {
    const auto at = std::search(decode.begin(), decode.end(), run.begin(), run.end());
    if (at == decode.end()) return -1;
    // The iterator distance counts interleaved samples; dividing by the channels turns it into
    // frames.
    return (at - decode.begin()) / static_cast<ptrdiff_t>(channels);
}

TEST_F(StreamPosition, BrokenFrameInTheMiddlePlaysOnPastIt) {
    constexpr uint32_t kRate = 44100;
    constexpr uint32_t kChannels = 2;
    constexpr size_t kFrameSamples = 1152;
    // The encoder's and decoder's delays, which gapless decoding trims: a damaged file no longer
    // matches its encoder tag, so the decoder plays it untrimmed.
    constexpr size_t kUntrimmedDelay = 1105;
    const Mp3Fixture& f = Mp3Tone(kRate, kChannels, kRate * 3);
    auto clean = Mp3Channel::Create(f.bytes.data(), f.bytes.size(), false);
    ASSERT_TRUE(clean);
    const std::vector<int16_t> whole = DecodeAll(*clean);
    ASSERT_EQ(whole.size(), size_t{kRate} * 3 * kChannels);
    // The damage falls near 1.5 s of a 3 s file, so the first and last seconds lie clear of it and
    // serve as references.
    const std::vector<int16_t> firstSecond(whole.begin(), whole.begin() + kRate * kChannels);
    const std::vector<int16_t> lastSecond(whole.end() - kRate * kChannels, whole.end());

    // 700 bytes hit three 418-byte frames. A run of 0xFF ends in bytes that read as a frame
    // header, so the decoder may play one made-up frame out of it; zeros and 0x5A never sync.
    struct Garbage {
        uint8_t byte;
        // Only widens the upper bound on the decoded length; no made-up frame is required to
        // appear.
        size_t madeUpFrames;
    };
    for (const Garbage g : {Garbage{0x00, 0}, Garbage{0xFF, 1}, Garbage{0x5A, 0}}) {
        std::vector<uint8_t> broken = f.bytes;
        const size_t middle = broken.size() / 2;
        std::fill(broken.begin() + static_cast<ptrdiff_t>(middle),
                  broken.begin() + static_cast<ptrdiff_t>(middle + 700), g.byte);
        const HSTREAM stream = BASS_StreamCreateFile(BASS_TRUE, broken.data(), 0,
                                                     static_cast<uint32_t>(broken.size()), 0);
        ASSERT_NE(stream, 0u) << int(g.byte);
        BASS_StreamPlay(stream, BASS_FALSE, 0);
        Advance(kRate * 2);
        EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING) << int(g.byte);
        // Two seconds are 352800 bytes. The position may lag by two MP3 frames, 2304 frames of 4
        // bytes, so it must pass 343584.
        EXPECT_GT(BASS_ChannelGetPosition(stream), kRate * 4 * 2 - 4 * 2304) << int(g.byte);
        // Four seconds in total, more than the three of the file plus any untrimmed delay and
        // padding, so the stream must have ended.
        Advance(kRate * 2);
        EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
        // Freed within the pass, because broken is destroyed at its end and the stream reads from
        // it.
        BASS_StreamFree(stream);

        // Decodes the same damaged bytes again without the mixer, so that samples can be compared
        // exactly.
        auto channel = Mp3Channel::Create(broken.data(), broken.size(), false);
        ASSERT_TRUE(channel);
        const std::vector<int16_t> pcm = DecodeAll(*channel);
        const size_t frames = pcm.size() / kChannels;
        // Before the damage the decode is the clean one, behind the untrimmed delay at most; after
        // it, the clean decode's last second comes out sample for sample, followed by no more
        // than the encoder's end padding (under two frames).
        const ptrdiff_t head = FindFrames(pcm, firstSecond, kChannels);
        EXPECT_TRUE(head == 0 || head == ptrdiff_t{kUntrimmedDelay}) << int(g.byte) << " head at " << head;
        const ptrdiff_t tail = FindFrames(pcm, lastSecond, kChannels);
        ASSERT_GE(tail, 0) << int(g.byte) << ": the clean decode's last second is not in the broken one";
        // tail + kRate is where the matched last second ends; at most 2304 frames may follow it.
        EXPECT_LE(frames - (static_cast<size_t>(tail) + kRate), 2 * kFrameSamples) << int(g.byte);
        // Lost: the damaged frames and the ones that drew on their bit reservoir. Gained: the
        // untrimmed delay and padding, and the made-up frames.
        EXPECT_GE(frames, size_t{kRate} * 3 - 5 * kFrameSamples) << int(g.byte);
        // With 132300 clean frames the result must lie between 126540 and 135709, or 136861 for
        // 0xFF with its one extra frame.
        EXPECT_LE(frames, size_t{kRate} * 3 + kUntrimmedDelay + 2 * kFrameSamples + g.madeUpFrames * kFrameSamples)
            << int(g.byte);
    }
}

}  // namespace

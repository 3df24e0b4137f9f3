// Tracker modules of the audio stand-in, in each format: loading, the per-row sync, looping,
// restarting at an order and row.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "audio_session.h"
#include "module_writer.h"

namespace {

using Position = std::pair<int, int>;

// One entry goes into each vector per sync call, so rows and channels stay the same length and
// index i of both describes the same call.
struct Recorder {
    std::vector<Position> rows;
    std::vector<uint32_t> channels;
};

// The sync data packs the order into the low 16 bits and the row into the high 16. For example
// 0x00100003 becomes the pair {3, 16}.
void Record(Recorder* r, uint32_t channel, uint32_t data) {
    r->rows.emplace_back(static_cast<int>(data & 0xFFFF), static_cast<int>(data >> 16));
    r->channels.push_back(channel);
}

// The test's recorder travels through the 32-bit user value as an index into this table.
std::vector<Recorder*>& Recorders() {
    // One table lives for the whole test process and holds plain pointers it does not own. SetUp
    // empties it before each test, so an index is valid only within the test that pushed it.
    static std::vector<Recorder*> table;
    return table;
}
void RecordByIndex(HSYNC, uint32_t channel, uint32_t data, uint32_t user) {
    Record(Recorders()[user], channel, data);
}

class ModuleFormatTest : public AudioSession, public ::testing::WithParamInterface<ModuleFormat> {
protected:
    // The base class opens the capture output first. The table is then rebuilt with this test's
    // recorder at index 0, the user value that Watch passes.
    void SetUp() override {
        AudioSession::SetUp();
        Recorders().clear();
        Recorders().push_back(&recorder_);
    }

    HMUSIC Load(const SongShape& shape) {
        // The image is kept in a member so that its memory lasts until after TearDown has closed
        // the output. A second Load in the same test would replace the bytes under the first
        // module.
        bytes_ = WriteModule(GetParam(), shape);
        return BASS_MusicLoad(BASS_TRUE, bytes_.data(), 0, static_cast<uint32_t>(bytes_.size()), 0);
    }
    HSYNC Watch(HMUSIC music, uint32_t param) {
        return BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, param, RecordByIndex, 0);
    }
    // Frames one row lasts. A row is reported from the mixing slice (128 frames) that starts
    // in it, so the tests look half a row after the row they expect.
    static uint32_t RowFrames(const SongShape& s) {
        // A tick lasts 2.5 / tempo seconds and a row has speed ticks. Speed 1 at tempo 125 gives
        // 44100 * 2.5 / 125 = 882 frames, and speed 6 gives 5292. Both are whole numbers; other
        // shapes may lose a fraction to the cast.
        return static_cast<uint32_t>(44100.0 * 2.5 / s.tempo * s.speed);
    }

    std::vector<uint8_t> bytes_;
    Recorder recorder_;
};

// orders is the order to stop before, not a number of orders to list, and fromRow applies to the
// first order only. AllRows(1, 0, 2) therefore gives just the 64 rows of order 1.
std::vector<Position> AllRows(int fromOrder, int fromRow, int orders) {
    std::vector<Position> rows;
    for (int o = fromOrder; o < orders; ++o) {
        for (int r = (o == fromOrder ? fromRow : 0); r < kModuleRows; ++r) rows.emplace_back(o, r);
    }
    return rows;
}

TEST_P(ModuleFormatTest, LoadsAndReportsTheMixFormat) {
    const HMUSIC music = Load(SongShape{});
    ASSERT_NE(music, 0u);
    uint32_t freq = 0;
    EXPECT_EQ(BASS_ChannelGetAttributes(music, &freq, nullptr, nullptr), BASS_TRUE);
    EXPECT_EQ(freq, 44100u);
    // Neither flag set means 16-bit stereo.
    EXPECT_EQ(BASS_ChannelGetFlags(music) & (BASS_SAMPLE_MONO | BASS_SAMPLE_8BITS), 0u);
}

TEST_P(ModuleFormatTest, ReportsEveryRowOfEveryOrderOnceThenStops) {
    const SongShape shape{3, 1, 125};
    const HMUSIC music = Load(shape);
    ASSERT_NE(Watch(music, 0xFFFFFFFF), 0u);
    ASSERT_EQ(BASS_MusicPlayEx(music, 0, 0, BASS_FALSE), BASS_TRUE);
    // 882 * 64 * 3 = 169344 frames for the whole song. The first Advance stops 441 frames short of
    // that, where the last row has begun but the song must still be playing.
    const uint32_t total = RowFrames(shape) * kModuleRows * 3;
    Advance(total - RowFrames(shape) / 2);
    EXPECT_EQ(BASS_ChannelIsActive(music), BASS_ACTIVE_PLAYING);
    Advance(RowFrames(shape) + 1024);  // the end shows within one mixing block
    EXPECT_EQ(BASS_ChannelIsActive(music), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(recorder_.rows, AllRows(0, 0, 3));
    for (uint32_t ch : recorder_.channels) EXPECT_EQ(ch, music);
}

TEST_P(ModuleFormatTest, SlowRowsAreReportedWhenTheyBegin) {
    const SongShape shape{1, 6, 125};
    const HMUSIC music = Load(shape);
    Watch(music, 0xFFFFFFFF);
    BASS_MusicPlayEx(music, 0, 0, BASS_FALSE);
    // Ten and a half rows in: rows 0 to 10 have begun, row 11 has not.
    Advance(RowFrames(shape) * 10 + RowFrames(shape) / 2);
    std::vector<Position> expected = AllRows(0, 0, 1);
    expected.resize(11);
    EXPECT_EQ(recorder_.rows, expected);
}

TEST_P(ModuleFormatTest, LoopingGoesBackToTheFirstOrder) {
    const SongShape shape{2, 1, 125};
    const HMUSIC music = Load(shape);
    Watch(music, 0xFFFFFFFF);
    BASS_MusicPlayEx(music, 0, BASS_MUSIC_LOOP, BASS_FALSE);
    // 130 and a half rows: two whole orders of 64, then two and a half rows of the second pass, so
    // its rows 0, 1 and 2 have begun.
    Advance(RowFrames(shape) * (kModuleRows * 2 + 2) + RowFrames(shape) / 2);
    EXPECT_EQ(BASS_ChannelIsActive(music), BASS_ACTIVE_PLAYING);
    std::vector<Position> expected = AllRows(0, 0, 2);
    for (int r = 0; r < 3; ++r) expected.emplace_back(0, r);
    // The size is checked before the resize because resize would pad a short list with {0, 0}
    // entries. Rows beyond the expected ones are cut off and not compared.
    ASSERT_GE(recorder_.rows.size(), expected.size());
    recorder_.rows.resize(expected.size());
    EXPECT_EQ(recorder_.rows, expected);
}

TEST_P(ModuleFormatTest, RestartsAtAnOrderAndRow) {
    const SongShape shape{4, 1, 125};
    const HMUSIC music = Load(shape);
    BASS_MusicPlayEx(music, 0, 0, BASS_FALSE);
    Advance(RowFrames(shape) * 5);
    // The sync is set only after the first five rows have been mixed, so the recorder holds
    // nothing but rows played after the restart.
    Watch(music, 0xFFFFFFFF);
    ASSERT_EQ(BASS_MusicPlayEx(music, 3 | (16u << 16), 0, BASS_FALSE), BASS_TRUE);
    // The new position must be readable at once, before any frame is mixed from it.
    EXPECT_EQ(BASS_ChannelGetPosition(music), 3u | (16u << 16));
    Advance(RowFrames(shape) * 3 + RowFrames(shape) / 2);
    EXPECT_EQ(recorder_.rows, (std::vector<Position>{{3, 16}, {3, 17}, {3, 18}, {3, 19}}));
}

TEST_P(ModuleFormatTest, SyncParameterSelectsOrderAndRow) {
    const SongShape shape{3, 1, 125};
    const HMUSIC music = Load(shape);
    // 0xFFFF in either half of the parameter matches any value there, so 0xFFFFFFFF, as used in
    // the other tests, reports every row.
    Watch(music, 1 | (0xFFFFu << 16));   // every row of order 1
    Recorder second;
    // This recorder lands at index 1, which is the user value given to the second sync.
    Recorders().push_back(&second);
    BASS_ChannelSetSync(music, BASS_SYNC_MUSICPOS, 0xFFFF | (5u << 16), RecordByIndex, 1);  // row 5 anywhere
    BASS_MusicPlayEx(music, 0, 0, BASS_FALSE);
    Advance(RowFrames(shape) * kModuleRows * 3 + 1000);
    EXPECT_EQ(recorder_.rows, AllRows(1, 0, 2));
    EXPECT_EQ(second.rows, (std::vector<Position>{{0, 5}, {1, 5}, {2, 5}}));
}

TEST_P(ModuleFormatTest, RemovedSyncIsNoLongerCalled) {
    const SongShape shape{1, 1, 125};
    const HMUSIC music = Load(shape);
    const HSYNC sync = Watch(music, 0xFFFFFFFF);
    BASS_MusicPlayEx(music, 0, 0, BASS_FALSE);
    Advance(RowFrames(shape) * 2 + RowFrames(shape) / 2);
    EXPECT_EQ(BASS_ChannelRemoveSync(music, sync), BASS_TRUE);
    EXPECT_EQ(BASS_ChannelRemoveSync(music, sync), BASS_FALSE);
    Advance(RowFrames(shape) * 4);
    // Two and a half rows had begun rows 0, 1 and 2 before the removal; the four rows mixed
    // afterwards must add nothing.
    EXPECT_EQ(recorder_.rows.size(), 3u);
}

// Runs every TEST_P above once per format. The names become part of the test names, so they must
// be distinct and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, ModuleFormatTest,
                         ::testing::Values(ModuleFormat::Mod, ModuleFormat::S3m, ModuleFormat::Xm,
                                           ModuleFormat::It),
                         [](const auto& info) { return std::string(ModuleFormatName(info.param)); });

using ModuleLoading = AudioSession;

TEST_F(ModuleLoading, NotAModuleGivesNoHandle) {
    // Plain text, all zeros, and the bare signatures of IT and XM with no header behind them.
    const std::vector<std::vector<uint8_t>> cases = {
        {'h', 'e', 'l', 'l', 'o'},
        std::vector<uint8_t>(4096, 0),
        {'I', 'M', 'P', 'M', 0, 0},
        {'E', 'x', 't', 'e', 'n', 'd', 'e', 'd', ' ', 'M', 'o', 'd', 'u', 'l', 'e', ':', ' '},
    };
    for (const auto& bytes : cases) {
        EXPECT_EQ(BASS_MusicLoad(BASS_TRUE, bytes.data(), 0, static_cast<uint32_t>(bytes.size()), 0), 0u);
    }
    EXPECT_EQ(BASS_MusicLoad(BASS_TRUE, nullptr, 0, 100, 0), 0u);
    EXPECT_EQ(BASS_MusicLoad(BASS_FALSE, "/nonexistent.xm", 0, 0, 0), 0u);
    // Every format cut short.
    for (ModuleFormat format : {ModuleFormat::S3m, ModuleFormat::Xm, ModuleFormat::It}) {
        const std::vector<uint8_t> whole = WriteModule(format, SongShape{});
        // The data pointer is that of a whole module but the size says 40 bytes, which ends inside
        // the file header of each of these formats.
        EXPECT_EQ(BASS_MusicLoad(BASS_TRUE, whole.data(), 0, 40, 0), 0u) << ModuleFormatName(format);
    }
}

TEST_F(ModuleLoading, StreamCallsRefuseAModuleHandle) {
    const std::vector<uint8_t> bytes = WriteModule(ModuleFormat::Xm, SongShape{});
    const HMUSIC music = BASS_MusicLoad(BASS_TRUE, bytes.data(), 0, static_cast<uint32_t>(bytes.size()), 0);
    ASSERT_NE(music, 0u);
    EXPECT_EQ(BASS_StreamPlay(music, BASS_FALSE, 0), BASS_FALSE);
    EXPECT_EQ(BASS_StreamGetLength(music), 0xFFFFFFFFu);
    // Freeing through the stream call must leave the module alive, which the readable flags show.
    // Only BASS_MusicFree makes the handle invalid, and then the flags read 0xFFFFFFFF.
    BASS_StreamFree(music);
    EXPECT_NE(BASS_ChannelGetFlags(music), 0xFFFFFFFFu);
    BASS_MusicFree(music);
    EXPECT_EQ(BASS_ChannelGetFlags(music), 0xFFFFFFFFu);
}

}  // namespace

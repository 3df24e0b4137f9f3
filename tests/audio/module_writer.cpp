/*
 * Builds complete MOD, S3M, XM and IT files in memory, so that the tests need no module files on
 * disk. WriteModule picks one writer per format, and each writer appends its header, order list,
 * patterns and sample to a Bytes buffer in the order that format wants. Offsets and lengths not
 * yet known are written as zero and patched once the block they describe has been placed. All four
 * share one square-wave sample, stored signed, unsigned or delta-coded as the format asks. Field
 * widths and order are the file layout itself, so adding or dropping a single write shifts
 * everything after it.
 */
#include "module_writer.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Must stay even: the wave is split into two halves, and MOD stores sample lengths in 16-bit
// words.
constexpr int kSampleBytes = 64;
// Half of the signed 8-bit range, so the sample also fits when S3M shifts it by 128, giving 192
// and 64.
constexpr int kSquareLevel = 64;

// An append-only buffer, little-endian except for U16BE, which MOD needs. The Put calls overwrite
// bytes that were already appended and never grow the buffer, so a placeholder must be written
// first.
class Bytes {
public:
    void U8(int v) { b_.push_back(static_cast<uint8_t>(v)); }
    void U16(int v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
    void U32(uint32_t v) { U16(static_cast<int>(v & 0xFFFF)); U16(static_cast<int>(v >> 16)); }
    void U16BE(int v) { U8((v >> 8) & 0xFF); U8(v & 0xFF); }
    // Writes exactly width bytes: shorter text is padded with zeros and longer text is cut, with
    // no terminator added. That lets the same call write four-letter signatures.
    void Text(const char* s, size_t width) {
        for (size_t i = 0; i < width; ++i) U8(i < strlen(s) ? s[i] : 0);
    }
    void Zeros(size_t n) { b_.insert(b_.end(), n, 0); }
    void Align(size_t to) { while (b_.size() % to) U8(0); }
    void Put16At(size_t at, int v) { b_[at] = static_cast<uint8_t>(v & 0xFF); b_[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF); }
    void Put32At(size_t at, uint32_t v) { Put16At(at, static_cast<int>(v & 0xFFFF)); Put16At(at + 2, static_cast<int>(v >> 16)); }
    size_t Size() const { return b_.size(); }
    // Moves the contents out, so it has to be the last call on the buffer.
    std::vector<uint8_t> Take() { return std::move(b_); }

private:
    std::vector<uint8_t> b_;
};

// Signed 8-bit square wave, one cycle.
int SquareSample(int i) { return i < kSampleBytes / 2 ? kSquareLevel : -kSquareLevel; }

std::vector<uint8_t> WriteMod(const SongShape& s) {
    constexpr int kPeriodC = 428;
    constexpr int kEffectSpeed = 0xF;
    constexpr int kChannels = 4;
    Bytes b;
    b.Text("tessaly mod", 20);
    for (int i = 0; i < 31; ++i) {
        b.Text("", 22);
        // Lengths count 16-bit words, so 64 bytes are written as 32, and the loop of the same
        // length covers the whole sample. The 30 unused slots keep a loop length of 1, the usual
        // mark of no loop.
        b.U16BE(i == 0 ? kSampleBytes / 2 : 0);
        b.U8(0);
        b.U8(i == 0 ? 64 : 0);
        b.U16BE(0);
        b.U16BE(i == 0 ? kSampleBytes / 2 : 1);
    }
    b.U8(s.orders);
    b.U8(0);
    // The order table always has 128 entries, which limits a song to that many orders.
    for (int i = 0; i < 128; ++i) b.U8(i < s.orders ? i : 0);
    b.Text("M.K.", 4);
    for (int p = 0; p < s.orders; ++p) {
        for (int row = 0; row < kModuleRows; ++row) {
            for (int ch = 0; ch < kChannels; ++ch) {
                int sample = 0, period = 0, effect = 0, param = 0;
                if (row == 0 && ch == 0) { sample = 1; period = kPeriodC; }
                // MOD has no header fields for speed and tempo, so effect F on the very first row
                // sets both. A parameter below 32 is taken as ticks per row and one from 32 up as
                // tempo, so the shape must keep to those ranges.
                if (row == 0 && p == 0 && ch == 1) { effect = kEffectSpeed; param = s.speed; }
                if (row == 0 && p == 0 && ch == 2) { effect = kEffectSpeed; param = s.tempo; }
                // A cell is four bytes with the sample number split over two of them. Sample 1 at
                // period 428 (0x1AC) with no effect becomes 01 AC 10 00.
                b.U8((sample & 0xF0) | ((period >> 8) & 0x0F));
                b.U8(period & 0xFF);
                b.U8(((sample & 0x0F) << 4) | effect);
                b.U8(param);
            }
        }
    }
    for (int i = 0; i < kSampleBytes; ++i) b.U8(SquareSample(i) & 0xFF);
    return b.Take();
}

std::vector<uint8_t> WriteS3m(const SongShape& s) {
    constexpr int kNoteC4 = 0x40;
    const int orderCount = (s.orders + 1) & ~1;  // kept even
    Bytes b;
    b.Text("tessaly s3m", 28);
    b.U8(0x1A); b.U8(16); b.U16(0);
    // The last value, 2, declares unsigned samples and must agree with how the sample data is
    // written below.
    b.U16(orderCount); b.U16(1); b.U16(s.orders); b.U16(0); b.U16(0x1320); b.U16(2);
    b.Text("SCRM", 4);
    b.U8(64); b.U8(s.speed); b.U8(s.tempo); b.U8(0xB0); b.U8(0); b.U8(0);
    b.Zeros(8); b.U16(0);
    for (int ch = 0; ch < 32; ++ch) b.U8(ch == 0 ? 0 : ch == 1 ? 8 : 255);
    for (int i = 0; i < orderCount; ++i) b.U8(i < s.orders ? i : 255);
    const size_t instrumentPointer = b.Size();
    b.U16(0);
    const size_t patternPointers = b.Size();
    for (int p = 0; p < s.orders; ++p) b.U16(0);
    b.Align(16);
    // S3M pointers count units of 16 bytes, which is why each block is aligned before its address
    // is taken.
    b.Put16At(instrumentPointer, static_cast<int>(b.Size() / 16));
    const size_t instrument = b.Size();
    b.U8(1); b.Text("", 12);
    b.U8(0); b.U16(0);  // sample data pointer, patched below
    b.U32(kSampleBytes); b.U32(0); b.U32(kSampleBytes);
    b.U8(64); b.U8(0); b.U8(0); b.U8(1);
    b.U32(8363); b.Zeros(12);
    b.Text("square", 28); b.Text("SCRS", 4);
    b.Align(16);
    b.Put16At(instrument + 0x0E, static_cast<int>(b.Size() / 16));
    for (int i = 0; i < kSampleBytes; ++i) b.U8(128 + SquareSample(i));  // unsigned samples
    for (int p = 0; p < s.orders; ++p) {
        b.Align(16);
        b.Put16At(patternPointers + 2 * static_cast<size_t>(p), static_cast<int>(b.Size() / 16));
        const size_t start = b.Size();
        b.U16(0);
        for (int row = 0; row < kModuleRows; ++row) {
            // 0x20 says that a note and an instrument follow for channel 0. The zero byte after it
            // ends the row, and an empty row is that zero alone.
            if (row == 0) { b.U8(0x20); b.U8(kNoteC4); b.U8(1); }
            b.U8(0);
        }
        // The packed length includes its own two bytes: 2 + 3 + 64 = 69.
        b.Put16At(start, static_cast<int>(b.Size() - start));
    }
    return b.Take();
}

std::vector<uint8_t> WriteXm(const SongShape& s) {
    constexpr int kNoteC4 = 49;
    constexpr int kChannels = 2;
    // Counted from the size field itself: 4 bytes, eight 16-bit values and 256 order entries.
    constexpr uint32_t kHeaderSize = 276;
    constexpr uint32_t kInstrumentSize = 263;
    Bytes b;
    b.Text("Extended Module: ", 17);
    b.Text("tessaly xm", 20);
    b.U8(0x1A);
    b.Text("tessaly", 20);
    b.U16(0x0104);
    b.U32(kHeaderSize);
    b.U16(s.orders); b.U16(0); b.U16(kChannels); b.U16(s.orders); b.U16(1); b.U16(1);
    b.U16(s.speed); b.U16(s.tempo);
    for (int i = 0; i < 256; ++i) b.U8(i < s.orders ? i : 0);
    for (int p = 0; p < s.orders; ++p) {
        b.U32(9); b.U8(0); b.U16(kModuleRows);
        const size_t sizeAt = b.Size();
        b.U16(0);
        const size_t start = b.Size();
        for (int row = 0; row < kModuleRows; ++row) {
            // 0x83 marks a packed cell with note and instrument, and 0x80 an empty one. Every row
            // needs a cell for each of the two channels, hence the further 0x80.
            if (row == 0) { b.U8(0x83); b.U8(kNoteC4); b.U8(1); } else { b.U8(0x80); }
            b.U8(0x80);
        }
        // Unlike S3M, the size covers only the packed cells: 4 bytes for row 0 and 2 for each
        // other row, 130 in all.
        b.Put16At(sizeAt, static_cast<int>(b.Size() - start));
    }
    const size_t instrument = b.Size();
    b.U32(kInstrumentSize); b.Text("square", 22); b.U8(0); b.U16(1);
    // These fields end 245 bytes into the instrument; the loop below fills it up to the declared
    // 263, where the sample header must start.
    b.U32(40); b.Zeros(96 + 48 + 48 + 14); b.U16(0);
    while (b.Size() < instrument + kInstrumentSize) b.U8(0);
    b.U32(kSampleBytes); b.U32(0); b.U32(kSampleBytes);
    b.U8(64); b.U8(0); b.U8(1); b.U8(128); b.U8(0); b.U8(0); b.Text("square", 22);
    int previous = 0;
    for (int i = 0; i < kSampleBytes; ++i) {  // delta-coded
        // Each byte is the difference from the sample before. The stream is 64, then zeros, then
        // -128 (0x80) at index 32 where the wave flips, then zeros again.
        b.U8((SquareSample(i) - previous) & 0xFF);
        previous = SquareSample(i);
    }
    return b.Take();
}

std::vector<uint8_t> WriteIt(const SongShape& s) {
    constexpr int kNoteC5 = 60;
    constexpr int kHeaderSize = 0xC0;
    const int orderCount = s.orders + 1;  // with the end marker
    Bytes b;
    b.Text("IMPM", 4); b.Text("tessaly it", 26);
    b.U16(0x0410); b.U16(orderCount); b.U16(0); b.U16(1); b.U16(s.orders);
    b.U16(0x0214); b.U16(0x0214); b.U16(1 | 8); b.U16(0);
    b.U8(128); b.U8(48); b.U8(s.speed); b.U8(s.tempo); b.U8(128); b.U8(0);
    b.U16(0); b.U32(0); b.U32(0);
    const int channels = std::max(2, s.voices);
    // 32 is the centre of the stereo field, and adding 128 switches a channel off.
    for (int ch = 0; ch < 64; ++ch) b.U8(ch < channels ? 32 : 128 | 32);
    for (int ch = 0; ch < 64; ++ch) b.U8(64);
    // Guards the fixed header size: a miscounted field gives an empty result instead of a file
    // whose parts are shifted.
    if (b.Size() != kHeaderSize) return {};
    for (int i = 0; i < orderCount; ++i) b.U8(i < s.orders ? i : 255);
    const size_t sampleOffset = b.Size();
    b.U32(0);
    const size_t patternOffsets = b.Size();
    for (int p = 0; p < s.orders; ++p) b.U32(0);
    b.Put32At(sampleOffset, static_cast<uint32_t>(b.Size()));
    const size_t sample = b.Size();
    b.Text("IMPS", 4); b.Text("", 12); b.U8(0); b.U8(64); b.U8(1 | 16); b.U8(64);
    b.Text("square", 26); b.U8(1); b.U8(0);
    b.U32(kSampleBytes); b.U32(0); b.U32(kSampleBytes); b.U32(8363); b.U32(0); b.U32(0);
    b.U32(0);  // data pointer, patched below
    b.U8(0); b.U8(0); b.U8(0); b.U8(0);
    // The data pointer sits 0x48 bytes into the sample header, and unlike in S3M it is a plain
    // byte offset.
    b.Put32At(sample + 0x48, static_cast<uint32_t>(b.Size()));
    for (int i = 0; i < kSampleBytes; ++i) b.U8(SquareSample(i) & 0xFF);
    for (int p = 0; p < s.orders; ++p) {
        b.Put32At(patternOffsets + 4 * static_cast<size_t>(p), static_cast<uint32_t>(b.Size()));
        const size_t start = b.Size();
        b.U16(0); b.U16(kModuleRows); b.U32(0);
        for (int row = 0; row < kModuleRows; ++row) {
            if (row == 0 && s.voices <= 1) { b.U8(0x81); b.U8(3); b.U8(kNoteC5); b.U8(1); }
            for (int voice = 0; s.voices > 1 && voice < s.voices; ++voice) {
                // The channel number counts from 1, and the mask 3 announces note and instrument.
                // Notes stay within 48 to 71: voice 2 on row 5 gives 48 + (14 + 5) % 24 = 67.
                b.U8((voice + 1) | 0x80); b.U8(3); b.U8(kNoteC5 - 12 + (voice * 7 + row) % 24); b.U8(1);
            }
            b.U8(0);
        }
        // The length leaves out the 8-byte pattern header, so one voice gives 4 + 64 = 68.
        b.Put16At(start, static_cast<int>(b.Size() - start - 8));
    }
    return b.Take();
}

}  // namespace

std::vector<uint8_t> WriteModule(ModuleFormat format, const SongShape& shape) {
    switch (format) {
        case ModuleFormat::Mod: return WriteMod(shape);
        case ModuleFormat::S3m: return WriteS3m(shape);
        case ModuleFormat::Xm: return WriteXm(shape);
        case ModuleFormat::It: return WriteIt(shape);
    }
    // Reached only by a value outside the enum.
    return {};
}

const char* ModuleFormatName(ModuleFormat format) {
    switch (format) {
        case ModuleFormat::Mod: return "mod";
        case ModuleFormat::S3m: return "s3m";
        case ModuleFormat::Xm: return "xm";
        case ModuleFormat::It: return "it";
    }
    return "";
}

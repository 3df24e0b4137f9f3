#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/base/trace.h"
#include "render/image_decoders.h"

namespace {

constexpr size_t kJpegInputBufferSize = 4096;

// Every scan of a progressive picture is a pass over all the blocks of its components, even
// when it holds no data, so a small file of empty scans keeps the decoder busy for minutes.
// Encoders write about ten scans (cjpeg's standard progression), which read each block about
// five times. A picture may have at most 1000 scans, and they may read its blocks at most 100
// times over in all, which keeps the largest picture allowed to about a second.
constexpr int kMaxJpegScans = 1000;
constexpr uint64_t kMaxJpegBlockPasses = 100;

// The library's own error exit ends the process; ours returns to DecodeJpeg so that a corrupt
// or truncated picture is an ordinary failed load.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf escape;
};

// The library's texts (its first warning, the error that ends a load) go to the trace like every
// other progress text, not straight to the terminal.
void TraceMessage(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    Trace("JPEG: %s\n", message);
}

[[noreturn]] void Escape(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->escape, 1); }

void EscapeOnError(j_common_ptr cinfo) {
    TraceMessage(cinfo);
    Escape(cinfo);
}

// The progress hook sees each scan before its data is read, and ends the load there once a
// scan passes either limit.
struct ScanLimit {
    jpeg_progress_mgr manager;
    int lastScan;
    uint64_t blocksRead;
    uint64_t blockLimit;
};

uint64_t PictureBlocks(j_decompress_ptr cinfo) {
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo->num_components; ++i) {
        blocks += static_cast<uint64_t>(cinfo->comp_info[i].width_in_blocks) * cinfo->comp_info[i].height_in_blocks;
    }
    return blocks;
}

void CheckScan(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* limit = reinterpret_cast<ScanLimit*>(cinfo->progress);
    if (cinfo->input_scan_number == limit->lastScan) return;
    limit->lastScan = cinfo->input_scan_number;
    if (limit->blockLimit == 0) limit->blockLimit = kMaxJpegBlockPasses * PictureBlocks(cinfo);
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        const jpeg_component_info* component = cinfo->cur_comp_info[i];
        limit->blocksRead += static_cast<uint64_t>(component->width_in_blocks) * component->height_in_blocks;
    }
    if (cinfo->input_scan_number > kMaxJpegScans) {
        Trace("JPEG: scan %d is past the limit of %d scans\n", cinfo->input_scan_number, kMaxJpegScans);
        Escape(common);
    }
    if (limit->blocksRead > limit->blockLimit) {
        Trace("JPEG: scan %d reads the picture's blocks more than %llu times over\n", cinfo->input_scan_number,
              static_cast<unsigned long long>(kMaxJpegBlockPasses));
        Escape(common);
    }
}

void UseScanLimit(j_decompress_ptr cinfo, ScanLimit& limit) {
    memset(&limit, 0, sizeof limit);
    limit.manager.progress_monitor = CheckScan;
    cinfo->progress = &limit.manager;
}

struct StreamSource {
    jpeg_source_mgr manager;
    Stream* stream;
    JOCTET* buffer;
    bool startOfFile;
};

StreamSource* SourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<StreamSource*>(cinfo->src); }

void InitSource(j_decompress_ptr cinfo) { SourceOf(cinfo)->startOfFile = true; }

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    StreamSource* source = SourceOf(cinfo);
    int got = source->stream->Read(source->buffer, 1, kJpegInputBufferSize);
    if (got <= 0) {
        if (source->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // Out of data: warn and let the decoder see an end-of-image marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        got = 2;
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = static_cast<size_t>(got);
    source->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* manager = cinfo->src;
    while (static_cast<size_t>(count) > manager->bytes_in_buffer) {
        count -= static_cast<long>(manager->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    manager->next_input_byte += count;
    manager->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void UseStreamSource(j_decompress_ptr cinfo, Stream& stream) {
    auto* source = static_cast<StreamSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamSource)));
    source->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegInputBufferSize));
    source->stream = &stream;
    source->startOfFile = true;
    source->manager.init_source = InitSource;
    source->manager.fill_input_buffer = FillInputBuffer;
    source->manager.skip_input_data = SkipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = TermSource;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    cinfo->src = &source->manager;
}

// Everything that may end in a library error; such an error leaves through EscapeOnError, so
// nothing here may own a resource.
int DecodeWithLibrary(j_decompress_ptr cinfo, Stream& stream, Image& image, ScanLimit& scanLimit) {
    jpeg_create_decompress(cinfo);
    // Beyond this the library would need a backing store, which it has not: a picture whose
    // coefficients do not fit is refused when decoding starts, before they are allocated.
    cinfo->mem->max_memory_to_use = kMaxJpegMemory;
    UseStreamSource(cinfo, stream);
    UseScanLimit(cinfo, scanLimit);
    jpeg_read_header(cinfo, TRUE);
    // Colour pictures only: greyscale and four-component files are refused.
    if (cinfo->num_components != 3 || cinfo->out_color_space != JCS_RGB) return -1;
    // The size comes from the header: a few hundred bytes may declare any size.
    if (!IsSensibleImageSize(cinfo->image_width, cinfo->image_height)) return -1;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3) return -1;
    const ImageDesc desc = {cinfo->output_width, cinfo->output_height, 0, FormatRGB24};
    if (image.Create(desc, nullptr, nullptr) != 0) return -1;
    auto rows = static_cast<JSAMPARRAY>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, desc.height * sizeof(JSAMPROW)));
    for (uint32_t y = 0; y < desc.height; ++y) rows[y] = image.PixelAddress(0, y);
    while (cinfo->output_scanline < cinfo->output_height) {
        jpeg_read_scanlines(cinfo, rows + cinfo->output_scanline, cinfo->output_height - cinfo->output_scanline);
    }
    jpeg_finish_decompress(cinfo);
    return 0;
}

}  // namespace

int DecodeJpeg(Stream& stream, Image& image) {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    ScanLimit scanLimit;
    memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = EscapeOnError;
    errors.manager.output_message = TraceMessage;
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    const int result = DecodeWithLibrary(&cinfo, stream, image, scanLimit);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

/*
 * Encodes interleaved 16-bit audio with libvorbis, wraps the packets in Ogg pages with libogg, and
 * gathers the pages in one string. The three header packets go first. Samples then go in 1024
 * frames at a time, and each pass drains whatever blocks, packets and full pages are ready, until
 * the end-of-stream page appears or the end has been signalled.
 */
#include "tools/elOggVorbisEncoder.h"

#include <vorbis/vorbisenc.h>


namespace {

void appendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string elEncodeOggVorbis(const int16_t* samples, size_t frames, uint32_t channels,
                              uint32_t sampleRate, float quality) {
    std::string out;
    // Bad channel counts and a zero rate are refused before any libvorbis state exists, so this
    // early return has nothing to clear.
    if (channels == 0 || channels > 8 || sampleRate == 0) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(sampleRate),
                               quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps fixtures identical from run to run.
    ogg_stream_init(&stream, 0x4B455354);

    ogg_packet header;
    ogg_packet commentPacket;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    // The headers are flushed onto their own pages, so audio packets start on a fresh page, as
    // Vorbis in Ogg expects.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    constexpr size_t kChunk = 1024;
    size_t done = 0;
    bool ended = false;
    bool lastWritten = false;
    while (!ended) {
        // Frames left, capped at the chunk. Once all are fed, a zero count tells libvorbis the
        // stream has ended, so it emits the final blocks and marks the last page end-of-stream.
        const size_t count = frames - done < kChunk ? frames - done : kChunk;
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            lastWritten = true;
        } else {
            float** buffers = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                for (uint32_t c = 0; c < channels; ++c) {
                    // Deinterleaves: frame i's channel c sits at (done + i) × channels + c, and
                    // dividing by 32768 maps -32768 to -1.0.
                    buffers[c][i] = static_cast<float>(samples[(done + i) * channels + c]) / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
        // Stops after the pass that signalled the end even if no end-of-stream page has appeared;
        // the flush below writes any partial page left.
        if (lastWritten) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

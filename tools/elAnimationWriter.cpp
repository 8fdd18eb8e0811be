/*
 * Serializes an elAnimationDesc into one byte string in host byte order: a 28-byte header of seven
 * 32-bit values, a 148-byte record per node, a 212-byte record per channel, then the key area of
 * floats. Channel records point into the key area by float index, so keys collect in a separate
 * string while the channels are written, and that string is appended last. checkKeys tests each
 * component before any of it is stored; any failure returns an empty string with the reason in
 * error.
 */
#include "tools/elAnimationWriter.h"

#include <cstring>

namespace {

template <class T>
void append(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Callers keep the name shorter than size, so the zero-filled field always ends in a zero byte.
void appendName(std::string& out, const std::string& name, size_t size) {
    std::string field(size, '\0');
    std::memcpy(field.data(), name.data(), name.size());
    out += field;
}

int strideOf(int component) { return component == 7 || component == 11 || component == 15 ? 3 : 1; }

bool checkKeys(const elAnimationKeys& keys, std::string& error) {
    const size_t n = keys.times.size();
    const size_t s = static_cast<size_t>(strideOf(keys.component));
    if (keys.component < 0 || keys.component > 15) {
        error = "component out of range";
        return false;
    }
    if (keys.values.size() != n * s) {
        error = "component " + std::to_string(keys.component) + ": values do not match the keys";
        return false;
    }
    // Bezier keys need a (time, value) pair per value on each side: 4 keys of a three-value
    // component need 24 floats in each.
    if (keys.interpolation == 2 &&
        (keys.incoming.size() != 2 * n * s || keys.outgoing.size() != 2 * n * s)) {
        error = "component " + std::to_string(keys.component) + ": control points missing";
        return false;
    }
    for (size_t i = 1; i < n; ++i) {
        // The negated comparison makes a NaN time fail as well.
        if (!(keys.times[i] > keys.times[i - 1])) {
            error = "component " + std::to_string(keys.component) + ": key times must rise";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string elWriteAnimation(const elAnimationDesc& animation, std::string& error) {
    const uint32_t nodeOffset = 28;
    // With 2 nodes and 3 channels, the channels start at 28 + 296 = 324 and the keys at 324 + 636
    // = 960.
    const uint32_t channelOffset = nodeOffset + static_cast<uint32_t>(animation.nodes.size()) * 148;
    const uint32_t keyOffset =
        channelOffset + static_cast<uint32_t>(animation.channels.size()) * 212;

    std::string out;
    append(out, uint32_t(0x41444145));
    append(out, uint32_t(19));
    append(out, static_cast<uint32_t>(animation.channels.size()));
    append(out, static_cast<uint32_t>(animation.nodes.size()));
    append(out, nodeOffset);
    append(out, channelOffset);
    append(out, keyOffset);

    for (const elAnimationNodeDesc& node : animation.nodes) {
        if (node.name.size() > 67) {
            error = "node name too long: " + node.name;
            return {};
        }
        appendName(out, node.name, 68);
        for (const float* vector :
             {node.translation, node.preRotation, node.rotation, node.postRotation, node.scale}) {
            for (int i = 0; i < 3; ++i) append(out, vector[i]);
        }
        append(out, node.flags);
        // Nine order bytes and seven zeros close the 148-byte record, after 68 name bytes, 60
        // bytes of vectors and 4 of flags.
        out.append(reinterpret_cast<const char*>(node.order), 9);
        out.append(7, '\0');
    }

    std::string keyArea;
    for (const elAnimationChannelDesc& channel : animation.channels) {
        if (channel.name.size() > 63) {
            error = "channel name too long: " + channel.name;
            return {};
        }
        uint32_t mask = 0, offsets[16] = {}, counts[16] = {};
        uint8_t interpolation[16] = {};
        for (const elAnimationKeys& keys : channel.components) {
            if (!checkKeys(keys, error)) {
                error = channel.name + ": " + error;
                return {};
            }
            if (mask >> keys.component & 1) {
                error = channel.name + ": component given twice";
                return {};
            }
            mask |= 1u << keys.component;
            // Offsets count floats from the start of the key area, which all channels share.
            offsets[keys.component] = static_cast<uint32_t>(keyArea.size() / 4);
            counts[keys.component] = static_cast<uint32_t>(keys.times.size());
            interpolation[keys.component] = keys.interpolation;
            for (const std::vector<float>* block :
                 {&keys.times, &keys.values, &keys.incoming, &keys.outgoing}) {
                // Only Bezier components store control points; others stop after times and values,
                // even when incoming is filled.
                if (block == &keys.incoming && keys.interpolation != 2) break;
                for (float value : *block) append(keyArea, value);
            }
        }
        appendName(out, channel.name, 64);
        append(out, mask);
        for (uint32_t value : offsets) append(out, value);
        for (uint32_t value : counts) append(out, value);
        out.append(reinterpret_cast<const char*>(interpolation), 16);
    }
    return out + keyArea;
}

// The link manager's commands that read numbers: parameters, transforms and the main camera.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/elViewport.h"
#include "engine/graphics/elViewportList.h"
#include "engine/scene/elCamera.h"
#include "engine/tools/elLinkManager.h"
#include "engine/tools/elLinkReply.h"
#include "engine/tools/elSceneLinkParse.h"

namespace {

// Pi over 180: 90 degrees becomes about 1.5708 radians.
constexpr float kRadiansPerDegree = 0.0174533f;

// Six numbers, each of which must be there: a position and three angles in degrees.
struct PositionAndAngles {
    float values[6] = {};
    bool positionFound = true;
    bool anglesFound = true;
    // Each number is read where the previous one stopped. A missing number consumes nothing, so
    // the next one is read from the same place, and the flag for its half goes false. For "1 2 3 0
    // 90" the position is found but the angles are not; unread values stay 0.
    explicit PositionAndAngles(const char* text) {
        size_t at = 0;
        for (int i = 0; i < 6; ++i) {
            const size_t consumed = parseFloat(values[i], text + at);
            if (!consumed) (i < 3 ? positionFound : anglesFound) = false;
            at += consumed;
        }
    }
    elVec3 position() const { return elVec3(values[0], values[1], values[2]); }
    elMatrix34 rotation() const {
        return elLinkManager::rotationFromDegrees(values[3], values[4], values[5]);
    }
};

// Null when there is no viewport list, no main viewport, or no camera on that viewport.
elCamera* mainCamera() {
    elViewportList* list = elViewportList::instance();
    elViewport* viewport = list ? list->mainViewport() : nullptr;
    return viewport ? viewport->camera.get() : nullptr;
}

// The parameter's value from text by its type; a string is cut to 255 characters and to its
// owner's buffer.
void parseParam(elLinkParam& param, const char* text) {
    // A parameter with no variable is left alone, and so is an unknown type.
    if (!param.value) return;
    float* floats = static_cast<float*>(param.value);
    switch (param.type) {
        case elLinkParamType::kBool: parseBool(*static_cast<uint8_t*>(param.value), text); break;
        case elLinkParamType::kFloat: parseFloat(*floats, text); break;
        case elLinkParamType::kInt:
        case elLinkParamType::kEnum: parseInt(*static_cast<int32_t*>(param.value), text); break;
        case elLinkParamType::kVec2: {
            const size_t consumed = parseFloat(floats[0], text);
            // The second float is read from where the first one stopped.
            parseFloat(floats[1], text + consumed);
            break;
        }
        case elLinkParamType::kVec3: parseVec3(*static_cast<elVec3*>(param.value), text); break;
        case elLinkParamType::kColour: parseVec4(*static_cast<elVec4*>(param.value), text); break;
        case elLinkParamType::kMatrix:
            parseMatrix(*static_cast<elMatrix34*>(param.value), text);
            break;
        case elLinkParamType::kString: {
            char word[256];
            // The parse is bounded by the smaller of the owner's capacity and the 256-byte word.
            // With capacity 16, at most 15 characters and the terminator land in the buffer.
            // Capacity 0 writes nothing, and a failed parse leaves the old value.
            const size_t size = param.capacity < sizeof word ? param.capacity : sizeof word;
            if (size > 0 && parseWord(word, size, text))
                std::memcpy(param.value, word, std::strlen(word) + 1);
            break;
        }
    }
}

// Each value line ends with CR and LF but no ';'; get follows it with ":OK\r\n;" to close the
// reply.
void sendParam(const elLinkParam& param) {
    if (!param.value) return;
    const float* floats = static_cast<const float*>(param.value);
    switch (param.type) {
        case elLinkParamType::kBool:
            sendReplyFormat("%d\r\n", *static_cast<const uint8_t*>(param.value));
            break;
        case elLinkParamType::kFloat: sendReplyFormat("%f\r\n", floats[0]); break;
        case elLinkParamType::kInt:
        case elLinkParamType::kEnum:
            sendReplyFormat("%d\r\n", *static_cast<const int32_t*>(param.value));
            break;
        case elLinkParamType::kVec2: sendReplyFormat("%f %f\r\n", floats[0], floats[1]); break;
        case elLinkParamType::kVec3:
            sendReplyFormat("%f %f %f\r\n", floats[0], floats[1], floats[2]);
            break;
        case elLinkParamType::kColour:
            sendReplyFormat("%f %f %f %f\r\n", floats[0], floats[1], floats[2], floats[3]);
            break;
        case elLinkParamType::kMatrix: sendReply("TODO!\r\n"); break;
        case elLinkParamType::kString: {
            // The owner's buffer need not be terminated within its capacity.
            const char* text = static_cast<const char*>(param.value);
            // The precision stops output at the first terminator or at capacity bytes, whichever
            // comes first.
            sendReplyFormat("%.*s\r\n", int(strnlen(text, param.capacity)), text);
            break;
        }
    }
}

}  // namespace

elMatrix34 elLinkManager::rotationFromDegrees(float rx, float ry, float rz) {
    // Yaw comes from ry, pitch from rx and roll from rz. With all angles zero the rows are the
    // unit axes; with ry = 90 the first row becomes (0, 0, -1) and the third (1, 0, 0). The
    // translation row is zero and is left for callers to set.
    const float a = ry * kRadiansPerDegree, b = rx * kRadiansPerDegree, c = rz * kRadiansPerDegree;
    const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    const float sc = std::sin(c), cc = std::cos(c);
    return elMatrix34(elVec3(cc * ca + sc * sb * sa, sc * cb, sc * sb * ca - cc * sa),
                      elVec3(sa * sb * cc - sc * ca, cc * cb, sc * sa + ca * sb * cc),
                      elVec3(sa * cb, -sb, ca * cb), elVec3(0.0f, 0.0f, 0.0f));
}

bool elLinkManager::setTransform(const char* arguments) {
    const elLinkWord linkName(arguments);
    if (!linkName) return false;
    const PositionAndAngles data(arguments + linkName.consumed);
    elLink* link = findLink(linkName.text);
    // A missing link and missing numbers share the one reply.
    if (!link || !data.positionFound || !data.anglesFound) {
        sendReply("SETTRANFORM: Link Not Found\r\n;");
        return false;
    }
    elMatrix34 transform = data.rotation();
    // The position replaces the zero translation of the rotation; setTransform is virtual, so a
    // link type can react to the move.
    transform.translation() = data.position();
    link->setTransform(transform);
    sendReply(kLinkOk);
    return true;
}

bool elLinkManager::setCamFov(const char* arguments) {
    float degrees = 0.0f;
    // Only a field of view that makes a projection.
    if (!parseFloat(degrees, arguments) || !(degrees > 0.0f && degrees < 180.0f)) {
        sendReply("SETCAMFOV: Bad Data\r\n;");
        return false;
    }
    elCamera* camera = mainCamera();
    if (!camera) {
        sendReply("SETCAMFOV: No Viewport?\r\n;");
        return false;
    }
    camera->setFov(degrees);
    sendReply(kLinkOk);
    return true;
}

bool elLinkManager::setCamTransform(const char* arguments) {
    const PositionAndAngles data(arguments);
    if (!data.positionFound) {
        sendReply("SETCAMTRANFORM: Bad Data\r\n;");
        return false;
    }
    if (!data.anglesFound) return false;
    elCamera* camera = mainCamera();
    if (!camera) {
        sendReply("SETCAMTRANFORM: No Viewport?\r\n;");
        return false;
    }
    // The camera looks along the negated third row, with y as up; with all angles zero that
    // direction is (0, 0, -1).
    const elVec3 back = data.rotation().rows[2];
    elMatrix34::setOrientation(elVec3(-back.x, -back.y, -back.z), camera->transform,
                               elVec3(0.0f, 1.0f, 0.0f));
    // The position is written after setOrientation, so it stands whatever setOrientation writes to
    // the matrix.
    camera->transform.translation() = data.position();
    sendReply(kLinkOk);
    return true;
}

bool elLinkManager::set(const char* arguments) {
    const elLinkWord linkName(arguments);
    elLink* link = linkName ? findLink(linkName.text) : nullptr;
    // An unknown link returns false with no reply; a missing parameter name returns true, also
    // with no reply.
    if (!link) return false;
    const char* rest = arguments + linkName.consumed;
    const elLinkWord paramName(rest);
    if (!paramName) return true;
    rest += paramName.consumed;
    bool found = false;
    // Every parameter with that name is parsed from the same text and then reported to the link,
    // so two parameters sharing a name both change.
    for (elLinkParam& param : link->parameters) {
        if (std::strcmp(param.name.getString(), paramName.text) != 0) continue;
        found = true;
        // Parsing comes before onParamChanged, so the link sees the new value.
        parseParam(param, rest);
        link->onParamChanged(param);
    }
    sendReply(found ? kLinkOk : "Param not found.\r\n;");
    return true;
}

bool elLinkManager::setParent(const char* arguments) {
    const elLinkWord linkName(arguments);
    if (!linkName) return false;
    elLink* link = findLink(linkName.text);
    if (!link) {
        sendReply("NOT FOUND!\r\n;");
        return false;
    }
    const elLinkWord parentName(arguments + linkName.consumed);
    // Without a parent word the link keeps its parent, and the reply is still OK.
    if (parentName) link->setParentByName(parentName.text);
    sendReply(kLinkOk);
    return true;
}

bool elLinkManager::get(const char* arguments) {
    const elLinkWord linkName(arguments);
    elLink* link = linkName ? findLink(linkName.text) : nullptr;
    if (!link) {
        sendReply(":Not Found\r\n;");
        return false;
    }
    const elLinkWord paramName(arguments + linkName.consumed);
    if (!paramName) return true;
    // Only the first parameter with the name answers; an unknown name sends no reply at all.
    for (const elLinkParam& param : link->parameters) {
        if (std::strcmp(param.name.getString(), paramName.text) != 0) continue;
        sendParam(param);
        sendReply(":OK\r\n;");
        break;
    }
    return true;
}

bool elLinkManager::getParamText(const char* arguments,
                                 void (elLink::*query)(std::string&, const char*)) {
    const elLinkWord linkName(arguments);
    if (!linkName) return false;
    elLink* link = findLink(linkName.text);
    if (!link) {
        sendReply(":ERROR\r\n;");
        return false;
    }
    const elLinkWord name(arguments + linkName.consumed);
    if (!name) {
        // A missing name is reported as ":ERROR" but still counts as handled.
        sendReply(":ERROR\r\n;");
        return true;
    }
    std::string text;
    (link->*query)(text, name.text);
    // Passing the text through "%s" keeps a '%' in it from being read as a format; the reply is
    // cut to 255 characters.
    sendReplyFormat("%s", text.c_str());
    sendReply(":OK\r\n;");
    return true;
}

bool elLinkManager::getParamInfo(const char* arguments) {
    return getParamText(arguments, &elLink::getParamInfo);
}

bool elLinkManager::getParamGroup(const char* arguments) {
    return getParamText(arguments, &elLink::getParamGroup);
}

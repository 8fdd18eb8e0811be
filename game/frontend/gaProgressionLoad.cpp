// Reading the campaign from the scripts.
#include <cmath>
#include <new>
#include <string>

#include "engine/core/elFormat.h"
#include "engine/core/elSSP.h"
#include "engine/core/elToken.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/frontend/gaProgression.h"

namespace {

// Script numbers arrive as floats; integer fields take them cut toward zero, held to the
// 32-bit range.
int32_t truncated(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t integerField(const elScriptValue& table, const char* key, int32_t absent) {
    return table.hasField(key) ? truncated(table.getNumber(key)) : absent;
}

void copyName(char (&target)[gaProgression::kNameSize], const char* text) {
    formatString(target, sizeof target, "%s", text ? text : "");
}

// The global table that element `index` of a list names; nil when the element is not a name
// or the global is not a table.
elScriptValue namedTable(elScriptContext& context, const elScriptValue& list, int32_t index) {
    const char* text = list.getStringAt(index);
    if (!text) return elScriptValue();
    const std::string name = text;
    elScriptValue table = context.getGlobal(name.c_str());
    return table.getType() == elScriptValue::typeTable ? table : elScriptValue();
}

// Entries of a list that are read: the first ones, up to the limit.
int32_t entriesToRead(const elScriptValue& list, int32_t limit) {
    const int32_t length = list.length();
    return length < limit ? length : limit;
}

}  // namespace

bool gaProgression::load() {
    // The scripts come from the data packs: one that loops or allocates for ever fails as any
    // other script does, each with a fresh call budget, and so does a metamethod run while the
    // campaign is read.
    elSSP<elScriptContext> context(new (std::nothrow) elScriptContext());
    if (!context || !context->setBudget(elScriptContext::kResourceBudget)) return false;
    bool ran = elScriptContext::executeResource(elResource("defines"), context);
    context->budget()->beginCall();
    ran = elScriptContext::executeResource(elResource("progression"), context) && ran;
    context->budget()->beginCall();
    readCampaign(*context);
    return ran;
}

void gaProgression::readCampaign(elScriptContext& context) {
    clear();
    const elScriptValue list = context.getGlobal("galaxyList");
    const int32_t entries = entriesToRead(list, kMaxGalaxies);
    for (int32_t entry = 0; entry < entries; ++entry) {
        const elScriptValue galaxy = namedTable(context, list, entry);
        if (!galaxy.isNil()) readGalaxy(context, galaxy);
    }
    if (levelCount_ > 0) levels_[0].unlocked = true;
}

void gaProgression::readGalaxy(elScriptContext& context, const elScriptValue& table) {
    const int32_t g = galaxyCount_;
    gaProgressionGalaxy& galaxy = galaxies_[g];
    copyName(galaxy.name, table.getString("name"));
    const elScriptValue list = table.getField("playlists");
    const int32_t entries = entriesToRead(list, kMaxPlaylistsPerGalaxy);
    for (int32_t entry = 0; entry < entries; ++entry) {
        const elScriptValue playlist = namedTable(context, list, entry);
        if (playlist.isNil() || !readPlaylist(context, playlist, g)) continue;
        if (isSecret(playlistCount_)) ++galaxy.secretPlaylistCount;
        galaxy.playlists[galaxy.playlistCount++] = playlistCount_++;
    }
    ++galaxyCount_;
}

bool gaProgression::readPlaylist(elScriptContext& context, const elScriptValue& table,
                                 int32_t galaxy) {
    const int32_t p = playlistCount_;
    gaProgressionPlaylist& playlist = playlists_[p];
    copyName(playlist.name, table.getString("name"));
    playlist.starsRequired = integerField(table, "starsrequired", 0);
    const elScriptValue list = table.getField("levels");
    const int32_t entries = entriesToRead(list, kMaxLevelsPerPlaylist);
    for (int32_t entry = 0; entry < entries; ++entry) {
        const elScriptValue level = namedTable(context, list, entry);
        const char* script = level.getString("script");
        if (!script || !script[0]) continue;
        readLevel(level, p, galaxy);
        playlist.levels[playlist.levelCount++] = levelCount_++;
    }
    return playlist.levelCount > 0;
}

void gaProgression::readLevel(const elScriptValue& table, int32_t playlist, int32_t galaxy) {
    gaProgressionLevel& level = levels_[levelCount_];
    level.ID = integerField(table, "ID", 0);
    level.unlockID = integerField(table, "unlockID", 0);
    copyName(level.name, table.getString("name"));
    copyName(level.script, table.getString("script"));
    if (table.hasField("scriptPhone")) {
        copyName(level.scriptPhone, table.getString("scriptPhone"));
    } else {
        copyName(level.scriptPhone, level.script);
    }
    level.levelType = integerField(table, "levelType", kTypeNone);
    level.tutorialMission = table.getBool("tutorialMission");
    const bool hasTargets = table.hasField("Targets");
    const elScriptValue targets = table.getField("Targets");
    for (int32_t i = 0; i < 3; ++i) level.Targets[i] = hasTargets ? targets.getNumberAt(i) : -1.0f;
    copyName(level.victoryImage, table.getString("victoryImage"));
    copyName(level.victoryText, table.getString("victoryText"));
    level.playlist = playlist;
    level.galaxy = galaxy;
}

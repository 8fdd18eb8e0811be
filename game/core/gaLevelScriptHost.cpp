#include "game/core/gaLevelScriptHost.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/script/elScript.h"
#include "engine/script/elScriptContext.h"
#include "engine/script/elScriptValue.h"
#include "game/core/gaLevelServices.h"
#include "game/core/gaScriptFunctions.h"

namespace {

// The finish reason of a level whose script failed: the attempt failed.
constexpr int32_t kFinishFailed = 6;

// True when the script resource could be read. The engine runs a missing script as an empty
// chunk (a missing "defines" is fine), but a level without its script would play as an empty
// level.
bool scriptFound(const char* name) {
    elScriptManager& scripts = elScriptManager::instance();
    const elResource resource(name);
    elSSP<elScript> script = scripts.acquire(resource);
    const bool found = script && script->loaded != 0;
    scripts.release(resource);
    script.release();
    if (!found && resource.isValid()) scripts.purgeEntry(resource.getId() + 1);
    return found;
}

}  // namespace

gaScriptArgs& gaScriptArgs::addInt(int32_t value) {
    if (count < kMax) {
        entries[count].kind = kInt;
        entries[count++].i = value;
    }
    return *this;
}

gaScriptArgs& gaScriptArgs::addFloat(float value) {
    if (count < kMax) {
        entries[count].kind = kFloat;
        entries[count++].f = value;
    }
    return *this;
}

gaScriptArgs& gaScriptArgs::addString(const char* value) {
    if (count < kMax) {
        entries[count].kind = kString;
        entries[count++].s = value;
    }
    return *this;
}

gaScriptArgs& gaScriptArgs::addBool(bool value) {
    if (count < kMax) {
        entries[count].kind = kBool;
        entries[count++].b = value ? 1 : 0;
    }
    return *this;
}

gaLevelScriptHost* gaLevelScriptHost::instance() {
    static gaLevelScriptHost host;
    return &host;
}

void gaLevelScriptHost::init() {
    context_ = new (std::nothrow) elScriptContext();
    initialised_ = 0;
    faulted_ = 0;
    if (!context_ || context_->luaState() == nullptr ||
        !context_->setBudget({kInstructionBudget, kMemoryBudget, kTimeBudget})) {
        // A level script without its budgets is not run at all.
        context_.release();
        return;
    }
    registerBaseScriptFunctions(*context_);
    registerGameScriptFunctions(*context_);
    beginCall();
    if (!runScriptResource(context_.get(), "defines")) reportError("defines", false);
    initialised_ = 1;
}

void gaLevelScriptHost::release() {
    context_.release();
    initialised_ = 0;
    faulted_ = 0;
}

int64_t gaLevelScriptHost::memoryUsed() const {
    elScriptBudget* budget = context_ ? context_->budget() : nullptr;
    return budget != nullptr ? budget->memoryUsed() : 0;
}

void gaLevelScriptHost::beginCall() {
    if (elScriptBudget* budget = context_ ? context_->budget() : nullptr) budget->beginCall();
}

bool gaLevelScriptHost::beginHook(const char* name) {
    if (faulted_ != 0) {
        if (name == nullptr || std::strcmp(name, kResetHook) != 0) return false;
        faulted_ = 0;
    }
    beginCall();
    return true;
}

void gaLevelScriptHost::reportError(const char* what, bool failLevel) {
    const char* message = context_ ? context_->lastError() : "";
    std::fprintf(stderr, "level script: %s: %s\n", what, message[0] != '\0' ? message : "error");
    if (!failLevel) return;
    faulted_ = 1;
    if (gaWorld* world = gaWorld::get()) world->finishLevel(kFinishFailed);
}

bool runScriptResource(elScriptContext* context, const char* name) {
    if (context == nullptr) context = gaLevelScriptHost::instance()->getContext();
    if (context == nullptr) return false;
    return elScriptContext::executeResource(elResource(name), elSSP<elScriptContext>(context));
}

bool loadLevelScript(gaLevelScriptHost& host, const char* path) {
    if (path == nullptr || !scriptFound(path)) {
        std::fprintf(stderr, "level script: %s: not found\n", path != nullptr ? path : "");
        return false;
    }
    if (!host.isInitialised()) host.init();
    elScriptContext* context = host.getContext();
    if (context == nullptr) return false;
    context->clearLastError();
    host.beginCall();
    if (!runScriptResource(context, path)) {
        host.reportError(path, false);
        return false;
    }
    if (!context->isCallPending()) {
        // The look-up runs the script's metamethods too: its failure is level_load's.
        context->clearLastError();
        host.beginCall();
        const bool found = context->prepareCall("level_load");
        if ((found && !context->call()) || (!found && context->lastError()[0] != '\0')) {
            host.reportError("level_load", false);
            return false;
        }
    }
    // The world reads the script's globals next, and their metamethods run script code.
    host.beginCall();
    return true;
}

bool callScriptFunction(gaLevelScriptHost& host, const char* name, const gaScriptArgs* args,
                        uint8_t* result) {
    elScriptContext* context = host.getContext();
    if (context == nullptr || context->isCallPending() || !host.beginHook(name)) return false;
    context->clearLastError();
    // The look-up runs the script's metamethods, under the hook's budget: one that raised or
    // spent the budget fails the hook like an error in its body (else it would run again next
    // time, silently).
    bool ran = context->prepareCall(name);
    if (!ran && context->lastError()[0] == '\0') return false;
    const int32_t count = args != nullptr ? args->count : 0;
    for (int32_t i = 0; ran && i < count && i < gaScriptArgs::kMax; ++i) {
        const gaScriptArgs::Entry& entry = args->entries[i];
        switch (entry.kind) {
            case gaScriptArgs::kInt: ran = context->pushNumber(static_cast<float>(entry.i)); break;
            case gaScriptArgs::kFloat: ran = context->pushNumber(entry.f); break;
            case gaScriptArgs::kString: ran = context->pushString(entry.s); break;
            case gaScriptArgs::kBool: ran = context->pushBool(entry.b != 0); break;
            default: break;
        }
    }
    // A hook is never called with an argument missing.
    if (!ran) context->cancelCall();
    if (ran && result != nullptr) {
        *result = context->callForBool() ? 1 : 0;
        ran = context->lastError()[0] == '\0';
    } else if (ran) {
        ran = context->call();
    }
    if (!ran) {
        if (result != nullptr) *result = 0;
        host.reportError(name, true);
    }
    return true;
}

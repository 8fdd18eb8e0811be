#pragma once

#include <cstdint>

#include "engine/core/elSSP.h"

// One asynchronous request to the online game service: the caller polls it until it is done,
// finishes it and lets it go.
class elGameServiceRequest : public elSSPBase {
public:
    virtual bool isDone() = 0;
    // Ends the request; true when it failed.
    virtual bool finish() = 0;
};

// What a score request fills: up to 15 entries of a leaderboard.
struct elGameServiceScores {
    static constexpr int32_t kMaxEntries = 15;
    struct Entry {
        int32_t rank;
        int32_t score;
        char16_t name[50];
    };
    int32_t count = 0;
    Entry entries[kMaxEntries];
};

// The online game service (sign-in, leaderboards, online achievements). The network service
// hands it out; the game never owns it. No platform of this game offers one, so every caller
// also has an offline path.
class elGameService {
public:
    virtual void requestPlayerRank(elSSP<elGameServiceRequest>& request, int32_t& rank,
                                   int32_t board) = 0;
    virtual void requestScores(elSSP<elGameServiceRequest>& request, elGameServiceScores& scores,
                               int32_t board, int32_t firstRank, int32_t count) = 0;
    virtual void requestFriendScores(elSSP<elGameServiceRequest>& request,
                                     elGameServiceScores& scores, int32_t board, int32_t first,
                                     int32_t count) = 0;
    virtual void unlockAchievement(elSSP<elGameServiceRequest>& request, const int32_t* achievement,
                                   int32_t player) = 0;
    // 2 means achieved.
    virtual int32_t getAchievementState(const char* key, int32_t first, int32_t player) = 0;
    virtual bool isSignedIn() = 0;
    virtual void startSignIn(elSSP<elGameServiceRequest>& request) = 0;
    virtual void signOut() = 0;
    // True while the service cannot answer.
    virtual bool isNotReady() = 0;
    virtual void showSignInPrompt() = 0;

protected:
    virtual ~elGameService() = default;
};

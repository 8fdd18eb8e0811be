#pragma once

#include <cstdint>
#include <vector>

class gaPlayerLocal;

// The players of a level: in this game always one ship. Made by the back end's load, freed by
// its release; the ship is made when the level loads and reset, not remade, between attempts.
class gaPlayerList {
public:
    // The list of the loaded back end; null outside a level.
    static gaPlayerList* get() { return s_instance; }
    static gaPlayerList* ensure();
    static void destroy();

    gaPlayerList();
    ~gaPlayerList();
    gaPlayerList(const gaPlayerList&) = delete;
    gaPlayerList& operator=(const gaPlayerList&) = delete;

    // Releases each player's visuals and frees it.
    void clear();
    // Makes the ship, appends it and resets every player; null when no ship can be made.
    gaPlayerLocal* createPlayer();
    // Resets every player for a new attempt and counts the attempt for the selected galaxy.
    void resetAll(bool clearStatistics);
    // The ship; null while the list is empty (a level script's load runs before the ship exists).
    gaPlayerLocal* firstPlayer() const { return players_.empty() ? nullptr : players_[0]; }
    int32_t count() const { return static_cast<int32_t>(players_.size()); }
    void update();
    void postStep();
    void createVisuals();

private:
    std::vector<gaPlayerLocal*> players_;
    static inline gaPlayerList* s_instance = nullptr;
};

#pragma once

#include <cstdint>

// The level the menus selected last: its playlist, galaxy and index in the campaign, the
// attempts at it and a count of selection changes. -1 where nothing is selected.
struct gaLevelSelection {
    int32_t playlist = -1;
    int32_t galaxy = -1;
    int32_t level = -1;
    int32_t attempts = 0;
    int32_t changeCount = -1;

    // Records the level with its playlist and galaxy (-1 for none); a level other than the
    // recorded one counts a change and starts its attempts from 0.
    static void setLevel(gaLevelSelection& selection, int32_t level);

    // The shared record.
    static gaLevelSelection& instance() {
        static gaLevelSelection selection;
        return selection;
    }
};

#pragma once

#include <cstddef>
#include <utility>

// Stable insertion sort of [first, last) by ascending key(element): equal keys keep their order.
// It allocates nothing; the lists it serves (the hits of one ray) are short.
template <class T, class Key>
void stableSortByKey(T* first, T* last, Key key) {
    for (T* current = first + (first != last ? 1 : 0); current < last; ++current) {
        if (!(key(*current) < key(*(current - 1)))) continue;
        T moving = std::move(*current);
        T* hole = current;
        do {
            *hole = std::move(*(hole - 1));
            --hole;
        } while (hole != first && key(moving) < key(*(hole - 1)));
        *hole = std::move(moving);
    }
}

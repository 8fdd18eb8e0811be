#pragma once

#include "game/core/gaService.h"

// Makes an object of a test the service of its kind while the scope lives, and puts back what
// was there when it ends, also when a failed assertion ends the test early: no service is left
// pointing at an object that is gone.
template <class Service>
class ScopedService {
public:
    explicit ScopedService(Service* instance) : previous_(Service::get()) {
        Service::set(instance);
    }
    ~ScopedService() { Service::set(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* previous_;
};

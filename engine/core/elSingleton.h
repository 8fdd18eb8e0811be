#pragma once

// A process-wide service published through one global pointer per class. The constructor
// publishes the instance; services are made by ensure-exists functions and live until the
// process ends, so the destructor only runs in tests (and for services that are torn down).
template <typename T>
class elSingleton {
public:
    static T* getInstance() { return static_cast<T*>(s_instance); }

protected:
    // Kept as the base pointer: the derived part does not exist yet while this runs.
    elSingleton() { s_instance = this; }
    virtual ~elSingleton() {
        if (s_instance == this) s_instance = nullptr;
    }

private:
    static inline elSingleton* s_instance = nullptr;
};

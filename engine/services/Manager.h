#pragma once

#include <cstdint>

namespace Kesto {

// A manager the application brings up, updates every frame and closes with itself.
class Manager {
public:
    virtual ~Manager() = default;
    virtual void init() = 0;
    virtual void close() = 0;
    virtual int32_t update(int64_t dt) = 0;
};

} // namespace Kesto

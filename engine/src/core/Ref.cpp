// Reference counting and the frame's autorelease pool.
#include "engine/Ref.h"

#include <atomic>
#include <cassert>
#include <vector>

namespace engine {

namespace {
std::atomic<long> g_live{0};
std::atomic<uint64_t> g_serial{0};
// Main thread only, like every scene-graph object.
std::vector<Ref*>& pool() {
    static std::vector<Ref*>* p = new std::vector<Ref*>();
    return *p;
}
}  // namespace

Ref::Ref() : serial_(++g_serial) { ++g_live; }

Ref::~Ref() { --g_live; }

void Ref::retain() {
    assert(refCount_ > 0 && "retain() on a released object");
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0 && "release() on a released object");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    PoolManager::add(this);
    return this;
}

long Ref::liveCount() { return g_live.load(); }

void PoolManager::add(Ref* ref) {
    if (ref) pool().push_back(ref);
}

size_t PoolManager::pendingCount() { return pool().size(); }

void PoolManager::drain() {
    // Releasing may free objects whose destructors autorelease others; keep
    // going until nothing is left.
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* r : batch) r->release();
    }
}

}  // namespace engine

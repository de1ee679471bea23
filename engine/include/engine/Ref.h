// Reference counting and the autorelease pool.
//
// Every engine object starts with a count of 1 owned by its creator. The
// static create() factories call autorelease(), so the object dies at the end
// of the frame unless something retains it. Who retains:
//  - a parent its children (addChild .. removeChild);
//  - the action manager a running action and its target, a Sequence or
//    RepeatForever the actions inside it;
//  - the event dispatcher a registered listener, and a listener's node while
//    its handler runs;
//  - the texture cache its textures, a sprite its texture;
//  - a RefPtr (RefPtr.h) what it points to, for a field that owns an object.
// A plain pointer owns nothing: a field that only refers to a child or to
// the running scene stays a plain pointer and must not outlive it.
// Rules:
//  - retain()/release() must pair; release() at 0 deletes the object.
//  - autorelease() defers one release() to the end of the current frame
//    (Director drains the pool after drawing). Tests drain it with
//    PoolManager::drain() or by stepping the director. An object made with
//    `new` and never autoreleased is its maker's to release.
//  - Deleting through `delete` is never done by users; only release() frees.
//  - Main thread only: counts are not atomic.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Queues one release() for the end of the frame. Returns this.
    Ref* autorelease();
    uint32_t getReferenceCount() const { return refCount_; }

    // Number of Ref objects alive in the process (tests use it to find leaks).
    static long liveCount();
    // A number no other object of this process had or will have: unlike the
    // address, it tells a new object from one just freed in its place.
    uint64_t getSerial() const { return serial_; }

protected:
    Ref();

private:
    uint32_t refCount_ = 1;
    uint64_t serial_;
};

// The autorelease pool: the releases queued by autorelease().
class PoolManager {
public:
    // Releases every object queued by autorelease() since the last drain.
    // Objects autoreleased while draining are released in the same drain.
    static void drain();
    static size_t pendingCount();
    static void add(Ref* ref);
};

}  // namespace engine

// The owning handle, for every holder of a Ref.
#include "engine/RefPtr.h"

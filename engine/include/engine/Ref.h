// Reference counting and the autorelease pool.
//
// Every engine object starts with a count of 1 owned by its creator. The
// static create() factories call autorelease(), so the object dies at the end
// of the frame unless something retains it; adding a node to a parent, running
// an action on it or registering a listener retains it. Rules:
//  - retain()/release() must pair; release() at 0 deletes the object.
//  - autorelease() defers one release() to the end of the current frame
//    (Director drains the pool after drawing). Tests drain it with
//    PoolManager::drain() or by stepping the director.
//  - Deleting through `delete` is never done by users; only release() frees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

class PoolManager {
public:
    // Releases every object queued by autorelease() since the last drain.
    // Objects autoreleased while draining are released in the same drain.
    static void drain();
    static size_t pendingCount();
    static void add(Ref* ref);
};

// Retaining smart handle for engine objects, for fields that own a Ref.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            if (p_) p_->release();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    void reset(T* p = nullptr) {
        if (p) p->retain();
        if (p_) p_->release();
        p_ = p;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

}  // namespace engine

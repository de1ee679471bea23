// RefPtr: an owning handle to a Ref.
//
// A RefPtr retains what it is given (a raw pointer, another RefPtr) and
// releases it when it lets go: destroyed, reset, or assigned something else.
// A move hands the reference over without touching the count. Taking a
// create() result is safe: the RefPtr's retain outlives the autorelease at
// the end of the frame. Use it for fields that own an object and to keep an
// object alive across a call that may remove it (`RefPtr<Node> hold(this)`);
// get() returns a plain pointer that owns nothing.
#pragma once

namespace engine {

// T is Ref or a class derived from it.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    // Implicit, so that a field can be assigned a create() result.
    RefPtr(T* p) : p_(p) {  // NOLINT(google-explicit-constructor)
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() {
        if (p_) p_->release();
    }
    RefPtr& operator=(const RefPtr& o) {
        if (this != &o) reset(o.p_);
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
    // Retains p before releasing the old one, so resetting to the object
    // already held is safe.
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

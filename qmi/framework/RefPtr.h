#pragma once
// Holds one reference to an IRefCounted object (or null): AddRef when it
// takes an object, Release when it drops it.

#include <utility>

template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* p) : p_(p) {  // NOLINT: implicit, as the holders wrap raw results
    if (p_) p_->AddRef();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.p_) {}
  template <class U>
  RefPtr(const RefPtr<U>& other) : RefPtr(other.Get()) {}
  RefPtr(RefPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~RefPtr() { Reset(nullptr); }

  RefPtr& operator=(const RefPtr& other) {
    Reset(other.p_);
    return *this;
  }
  RefPtr& operator=(RefPtr&& other) noexcept {
    if (this != &other) {
      T* old = std::exchange(p_, std::exchange(other.p_, nullptr));
      if (old) old->Release();
    }
    return *this;
  }

  // Nothing when `p` is held already; else releases the old object and takes `p`.
  void Reset(T* p = nullptr) {
    if (p == p_) return;
    if (p) p->AddRef();
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }

  T* Get() const { return p_; }
  bool IsNull() const { return p_ == nullptr; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// The held pointer converted to T without a check: the caller has chosen T
// from the notice kind or the message key.
template <class T, class U>
T* RefPtrCast(const RefPtr<U>& p) {
  return static_cast<T*>(p.Get());
}

#pragma once
// Intrusive reference counting. The interface holds no count: the concrete
// class (RefCounted<T>) adds it. A new object has the count 0 until a RefPtr
// takes it; Release deletes the object when its own decrement reaches 0.

#include <cstdint>

class IRefCounted {
 public:
  virtual int32_t AddRef() = 0;
  virtual int32_t GetRefCount() const = 0;
  virtual int32_t Release() = 0;
  virtual ~IRefCounted() = default;
};

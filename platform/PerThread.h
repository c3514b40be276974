#pragma once
// One object per thread, made on first use and destroyed when its thread ends: buffers and
// decoders that each thread reuses from file to file. A thread_local object would do, but the
// static MinGW-w64 runtime frees a thread's thread_local storage before it runs their destructors,
// which then work on freed memory (heap corruption when thread-pool threads end). On Windows the
// objects therefore hang off a fiber-local slot, whose callback destroys them as the thread ends.
#ifdef _WIN32
#include <memory>
#endif

namespace vesk::platform {

#ifdef _WIN32
class TThreadObjectBase {
 public:
  virtual ~TThreadObjectBase() = default;
};

// A fiber-local slot holding a TThreadObjectBase, deleted when the thread ends.
class TThreadSlot {
 public:
  TThreadSlot();
  TThreadObjectBase* Get() const;
  // Takes ownership.
  void Set(std::unique_ptr<TThreadObjectBase> object);

 private:
  unsigned long fIndex;
};
#endif

// The calling thread's T; Tag tells apart users that keep objects of the same type.
template <class T, class Tag = T>
T& PerThread() {
#ifdef _WIN32
  struct TObject final : TThreadObjectBase {
    T Value;
  };
  static TThreadSlot slot;
  auto* object = static_cast<TObject*>(slot.Get());
  if (object == nullptr) {
    auto made = std::make_unique<TObject>();
    object = made.get();
    slot.Set(std::move(made));
  }
  return object->Value;
#else
  thread_local T object;
  return object;
#endif
}

}  // namespace vesk::platform

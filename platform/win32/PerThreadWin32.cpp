/*
 * Keeps one owned object per thread or fiber in a fiber-local slot, whose callback deletes the
 * object when its thread or fiber ends.
 */
#include <windows.h>

#include <stdexcept>

#include "platform/PerThread.h"

namespace vesk::platform {
namespace {

void NTAPI DestroyThreadObject(void* object) {
  delete static_cast<TThreadObjectBase*>(object);
}

}  // namespace

TThreadSlot::TThreadSlot() : fIndex(FlsAlloc(DestroyThreadObject)) {
  if (fIndex == FLS_OUT_OF_INDEXES) throw std::runtime_error("Out of fiber-local slots");
}

TThreadObjectBase* TThreadSlot::Get() const {
  return static_cast<TThreadObjectBase*>(FlsGetValue(fIndex));
}

void TThreadSlot::Set(std::unique_ptr<TThreadObjectBase> object) {
  if (!FlsSetValue(fIndex, object.get())) throw std::runtime_error("Out of fiber-local memory");
  // The slot owns the object only from here; on the throw above, the unique_ptr still deletes it.
  object.release();
}

}  // namespace vesk::platform

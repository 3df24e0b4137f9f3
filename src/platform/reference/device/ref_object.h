#pragma once
// Reference counting shared by every object of the reference device, and the registry of
// objects still alive that tests read to prove nothing leaks.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/d3d/win_types.h"

namespace D3DReference {

// One node of the live-object registry; each object describes itself for the report.
class LiveObject {
public:
    // Untracked objects (the levels of a texture) live and die with their container.
    explicit LiveObject(bool tracked = true);
    virtual ~LiveObject();
    LiveObject(const LiveObject&) = delete;
    LiveObject& operator=(const LiveObject&) = delete;

    virtual std::string Describe() const = 0;

    bool trackedLive;
    // Creation number, used to name the object in the call log.
    uint32_t serial;
    LiveObject* prevLive = nullptr;
    LiveObject* nextLive = nullptr;
};

// Implements AddRef/Release of interface I. An object created by the device starts with one
// reference; the last Release deletes it.
template <class I>
class RefCounted : public I, public LiveObject {
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    ULONG RefCount() const { return refs_; }

private:
    std::atomic<ULONG> refs_{1};
};

// Points a binding at a new object: the new one gains a reference, the old one loses one.
template <class T>
void Rebind(T*& slot, T* value) {
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

}  // namespace D3DReference

#include <atomic>
#include <mutex>

#include "platform/reference/device/ref_object.h"
#include "platform/reference/reference.h"

namespace D3DReference {
namespace {

std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

LiveObject* g_first = nullptr;
std::atomic<uint32_t> g_nextSerial{1};

}  // namespace

LiveObject::LiveObject(bool tracked) : trackedLive(tracked), serial(g_nextSerial++) {
    if (!trackedLive) return;
    std::lock_guard<std::mutex> guard(RegistryLock());
    nextLive = g_first;
    if (g_first) g_first->prevLive = this;
    g_first = this;
}

LiveObject::~LiveObject() {
    if (!trackedLive) return;
    std::lock_guard<std::mutex> guard(RegistryLock());
    if (prevLive) prevLive->nextLive = nextLive; else g_first = nextLive;
    if (nextLive) nextLive->prevLive = prevLive;
}

int LiveObjectCount() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    int count = 0;
    for (LiveObject* o = g_first; o; o = o->nextLive) ++count;
    return count;
}

std::string LiveObjectReport() {
    std::lock_guard<std::mutex> guard(RegistryLock());
    std::string report;
    for (LiveObject* o = g_first; o; o = o->nextLive) {
        report += o->Describe();
        report += '\n';
    }
    return report;
}

}  // namespace D3DReference

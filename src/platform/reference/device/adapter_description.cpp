/*
 * Keeps one adapter description for the whole process, set to DefaultAdapter on first use;
 * SetAdapter overwrites it in place, so references already obtained from GetAdapter see the new
 * values.
 */
#include "platform/reference/reference.h"

namespace D3DReference {
namespace {

AdapterDescription& Installed() {
    static AdapterDescription adapter = DefaultAdapter();
    return adapter;
}

}  // namespace

AdapterDescription DefaultAdapter() {
    AdapterDescription a = D3DAdapter::BuiltInDescription();
    a.description = "Tessaly software reference device";
    a.driver = "tessaly_d3d";
    return a;
}

void SetAdapter(const AdapterDescription& adapter) { Installed() = adapter; }

const AdapterDescription& GetAdapter() { return Installed(); }

}  // namespace D3DReference

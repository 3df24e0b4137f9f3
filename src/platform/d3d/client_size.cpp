/*
 * Stores one function pointer for the whole process, null until a query is set.
 */
#include "platform/d3d/client_size.h"

namespace D3DOutput {
namespace {
ClientSizeQuery g_query = nullptr;
}  // namespace

void SetClientSizeQuery(ClientSizeQuery query) { g_query = query; }

ClientSizeQuery GetClientSizeQuery() { return g_query; }

}  // namespace D3DOutput

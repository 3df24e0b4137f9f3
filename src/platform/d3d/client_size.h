#pragma once
// How big a windowed device's back buffer is when the caller asks for size 0: the client area
// of the window, or the size a headless command was given. Every device asks the same query.

#include "platform/d3d/win_types.h"

namespace D3DOutput {

using ClientSizeQuery = bool (*)(HWND window, UINT* width, UINT* height);
// Null: no query (the device's default size).
void SetClientSizeQuery(ClientSizeQuery query);
ClientSizeQuery GetClientSizeQuery();

}  // namespace D3DOutput

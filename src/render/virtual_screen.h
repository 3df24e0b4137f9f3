#pragma once
// The virtual screen: effects, viewports and text positions are all written in 640x480 units
// whatever the render target's size, and the device scales them to its pixels when drawing.

namespace DisplayDevice {

constexpr float kVirtualWidth = 640.0f;
constexpr float kVirtualHeight = 480.0f;

}  // namespace DisplayDevice

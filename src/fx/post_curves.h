#pragma once
// How the filter's timed effects grow and fade with the frame time. Each curve also switches
// its effect off once its time is over, as the frame that reads it is the last one to show it.

class FilterEffect;

namespace PostCurves {

// 1 / (1 + e^-x).
float Sigmoid(float x);
// Row shift of the noise pass.
float NoiseStrength(FilterEffect& filter, float time);
// Ripple strength of the underwater pass.
float UnderwaterStrength(FilterEffect& filter, float time);
// Lens depth A of the lens pass (positive pinches, negative magnifies).
float LensStrength(FilterEffect& filter, float time);
// Blur amount; the copy pass samples with the mip bias 9 x amount - 1.
float BlurAmount(FilterEffect& filter, float time);
// Weight of the newest frame in the motion-blur accumulation.
float MotionBlurWeight(FilterEffect& filter, float time);
// Opacity of the crossfaded layers.
float CrossfadeGrade(const FilterEffect& filter, float time);

}  // namespace PostCurves

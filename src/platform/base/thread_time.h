#pragma once
// The processor time the calling thread has used, apart from the other threads of the process
// (the reference device's raster threads, a GL driver's): what the main thread costs a frame.

// Seconds of processor time of the calling thread since it started; 0 when the host cannot say.
double ThreadProcessorSeconds();

/*
 * Prints the program version, the graphics devices and the library versions to the given stream.
 * The reference device is listed on any machine, the OpenGL one only where it is available.
 */
#include "app/commands/version_text.h"

#include <string>
#include <vector>

#include "files/library_versions.h"
#include "platform/audio/library_versions.h"
#include "platform/d3d/device_choice.h"
#include "platform/reference/reference.h"
#include "platform/model/library_versions.h"
#include "platform/window/library_versions.h"
#include "render/library_versions.h"

void PrintVersion(FILE* out) {
    fprintf(out, "tessaly %s\n", TESSALY_VERSION);
    // Asking for the faster kernels answers which set this processor runs; it is the default.
    const D3DReference::KernelInstructionSet inUse =
        D3DReference::SetKernelInstructionSet(D3DReference::KernelInstructionSet::kAvx2);
    // The answer, not the request, decides the text: any set other than kAvx2 is printed as SSE2.
    fprintf(out,
            "graphics devices:\n"
            "  reference  software device, span kernels SSE2 and AVX2 (%s on this processor)\n",
            inUse == D3DReference::KernelInstructionSet::kAvx2 ? "AVX2" : "SSE2");
    if (IsDeviceAvailable(DeviceKind::Gl)) {
        fputs("  gl         OpenGL 3.3 core: in the window's context, headless through EGL (--device gl)\n", out);
    }
    // The library groups all add to one vector, and its order is the order of printing, so moving
    // a call below moves its lines in the output.
    std::vector<std::string> libraries;
    AppendWindowLibraryVersions(&libraries);
    AppendAudioLibraryVersions(&libraries);
    AppendFileLibraryVersions(&libraries);
    AppendImageLibraryVersions(&libraries);
    AppendModelLibraryVersions(&libraries);
    fputs("libraries:\n", out);
    for (const std::string& line : libraries) fprintf(out, "  %s\n", line.c_str());
}

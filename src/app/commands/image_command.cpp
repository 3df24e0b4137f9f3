/*
 * Converts a picture to PNG through the engine's own file lookup and decoder, so the output shows
 * what the engine would see. RunImageCommand checks the words given, and ConvertPicture sets up
 * the file system just for the load, then writes the decoded image.
 */
#include "app/commands/image_command.h"

#include <cstring>

#include "app/commands/command.h"
#include "files/file_system.h"
#include "render/image.h"
#include "render/png_writer.h"

const char kImageUsage[] =
    "usage: tessaly image convert IN OUT.png\n"
    "\n"
    "  convert  decodes IN exactly as the engine loads a texture or picture and writes it\n"
    "           as an 8-bit RGBA PNG. IN is found as the engine finds files (relative to\n"
    "           the current directory, letter case ignored, then inside \"data.dat\" when\n"
    "           the current directory holds one); a pair IN_BASE@RGB.JPG and\n"
    "           IN_BASE@ALPHA.JPG takes precedence over IN, and a name without extension\n"
    "           tries .TGA, .BMP and .JPG in turn. Targa (true colour, plain or run-length),\n"
    "           uncompressed 8- or 24-bit bitmaps and colour JPEG are read.\n";

namespace {

constexpr const char* kName = "image";
constexpr const char* kPackageName = "data.dat";

int ConvertPicture(const char* in, const char* out) {
    // The root and the package must be in place before Load, which searches them.
    FileSystem::Init();
    // The picture is one the user names, not a demo's: any file on the disk may be read.
    FileSystem::SetRoot("/");
    FileSystem::AddPackage(kPackageName);  // optional: loose files alone when there is none
    Image image;
    const int loaded = image.Load(in, true);
    // Closed before the result is checked, so a failed load leaves the file system shut down too.
    // The writing below works from the decoded image alone.
    FileSystem::Shutdown();
    if (loaded != 0) return CommandFailed(kName, "cannot decode %s (missing, or not a picture the engine reads)", in);
    if (WritePng(image, out) != 0) return CommandFailed(kName, "cannot write %s", out);
    return 0;
}

}  // namespace

int RunImageCommand(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "convert") == 0) return ConvertPicture(argv[2], argv[3]);
    // A wrong action gets its own message; "convert" with too few or too many names, or no action
    // at all, falls through to the expected form.
    if (argc >= 2 && strcmp(argv[1], "convert") != 0) {
        return CommandFailed(kName, "unknown action '%s'; see 'tessaly image --help'", argv[1]);
    }
    return CommandFailed(kName, "expected: tessaly image convert IN OUT.png");
}
